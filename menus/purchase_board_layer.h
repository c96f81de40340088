#pragma once
// One product board of the shop strip: the product picture, its price in
// coins and a buy button. The shop lays eight of them side by side.
#include <functional>

#include "engine/layer.h"
#include "engine/placements.h"

class PurchaseBoardLayer : public engine::Layer {
 public:
  static constexpr float kPriceFontSize = 38.4f;
  static constexpr int kBuyFontSize = 48;

  // Board n (1..8); null when the base layer fails.
  static PurchaseBoardLayer* createWithProductIndex(int n);
  [[nodiscard]] bool initWithProductIndex(int n);
  ~PurchaseBoardLayer() override;
  void onFrameResize(const engine::Size& win) override;  // stays centred on its page

  // The buy button: buys through GameManager when the coins suffice (too few
  // coins changes nothing), then reports through onChosen.
  void actionChoose(engine::Node* sender);

  int productIndex = 0;
  // Called after every tap on the buy button, bought or not; the shop sets
  // it to refresh its labels. Empty: nobody is told.
  std::function<void()> onChosen;

 protected:
  PurchaseBoardLayer() = default;

 private:
  engine::Placements placements;
};
