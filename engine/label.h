#pragma once
// TrueType text labels. The text is rasterised by the backend at points x
// the view's pixel scale, and again only when the text, font or size change;
// labels showing the same text share its measurement and texture
// (engine/text_cache.h).
#include <string>
#include <string_view>

#include "engine/node.h"
#include "engine/render.h"
#include "engine/text_cache.h"

namespace engine {

class Label : public Node {
 public:
  // fontFile is a resource name such as "fonts/space.ttf". Never null: a
  // missing font logs and gives an empty label.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
  [[nodiscard]] bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
  ~Label() override;

  // A text seen lately (by any label) costs no allocation, nor does a new
  // one once the text cache is warm, up to TextCache::kReservedText long.
  void setString(std::string_view text);
  const std::string& getString() const { return text_; }
  float getFontSize() const { return fontSize_; }
  const std::string& getFontFile() const { return fontFile_; }
  // Same as setColor; labels are white by default.
  void setTextColor(const Color4B& c);

  void draw(Renderer& renderer, const Affine& transform) override;

 protected:
  Label();
  void refresh();
  std::string text_, fontFile_, fontPath_;
  float fontSize_ = 12;
  TextCache::Entry* shown_ = nullptr;  // held while this label shows it
};

}  // namespace engine
