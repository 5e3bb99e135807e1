// The layers panel until the real one is installed: strips stacked in the bed, numbered,
// with nothing else behind them. Holds the hidden template strip the window measures its
// column captions against.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "TrackController.h"
#include "Twips.h"
#include "WindowHost.h"

namespace tabulon {

class PlaceholderLayers : public LayerAccess {
public:
    explicit PlaceholderLayers(QWidget& bed) : bed_(bed) {
        template_ = new TrackController(&bed_);
        template_->setGeometry(rectTw(0, 0, 6015, 375));
        template_->hide();
    }
    int LayerCount() const override { return int(strips_.size()); }
    TrackController& Strip(int layer) override { return *strips_.at(size_t(layer - 1)); }
    int SelectedLayer() const override { return selected_; }
    void SelectLayer(int layer) override { selected_ = layer >= 1 && layer <= LayerCount() ? layer : 0; }
    bool AllLayersMuted() const override {
        for (TrackController* strip : strips_)
            if (!strip->Muted()) return false;
        return true;
    }
    void RemoveAllLayers() override {
        for (TrackController* strip : strips_) delete strip;
        strips_.clear();
        selected_ = 0;
    }
    TrackController& AddLayer() override {
        auto* strip = new TrackController(&bed_);
        strip->setGeometry(0, px(375) * int(strips_.size()), template_->width(), px(375));
        strip->setCaption(QStringLiteral("%1.").arg(strips_.size() + 1));
        strip->show();
        strips_.push_back(strip);
        return *strip;
    }
    void RefreshLayer(int layer) override { Strip(layer).EnabledEdit(); }

private:
    QWidget& bed_;
    TrackController* template_ = nullptr;
    std::vector<TrackController*> strips_;
    int selected_ = 0;
};

}  // namespace tabulon
