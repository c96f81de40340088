#pragma once
// One product board of the shop strip: the product picture, its price in
// coins and a buy button. The shop lays eight of them side by side.
#include "engine/layer.h"

class PurchaseLayer;

class PurchaseBoardLayer : public engine::Layer {
 public:
  static constexpr float kPriceFontSize = 38.4f;
  static constexpr int kBuyFontSize = 48;

  // Board n (1..8); null when the base layer fails.
  static PurchaseBoardLayer* createWithProductIndex(int n);
  bool initWithProductIndex(int n);
  ~PurchaseBoardLayer() override;

  // The buy button: buys through GameManager when the coins suffice (too few
  // coins changes nothing), then refreshes the shop's labels.
  void actionChoose(engine::Node* sender);

  int productIndex = 0;
  PurchaseLayer* owner = nullptr;  // not owned

 protected:
  PurchaseBoardLayer() = default;
};
