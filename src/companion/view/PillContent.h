#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "companion/model/BuddyModel.h"
#include "companion/view/ConfirmPill.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/SurfaceCache.h"
#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

// Which pill the overlay shows and how it changes: the confirm pill while a
// confirmation is pending, else the label pill while the state is not idle and
// has a text, else none. A change that comes with a state change fades the
// old pill out and the new one in (the snappy spring, or a short ease-out
// under Reduce Motion); any other change shows at once.
class PillContent {
  public:
    enum class Kind { none, label, confirm };

    // Everything the chosen pill shows in one frame.
    struct Look {
        Kind kind = Kind::none;
        BuddyState state = BuddyState::idle;
        QString text;  // the label's status text, or the confirmation's summary
        double remaining = 0;
        double total = 0;
        bool hovering = false;
        double screenWidth = ConfirmPill::maxWidth;  // how wide the confirm pill may grow
        friend bool operator==(const Look&, const Look&) = default;
    };
    [[nodiscard]] static Look choose(const BuddyModel& model, double time,
                                     double screenWidth = ConfirmPill::maxWidth);
    [[nodiscard]] static QSizeF size(const Look& look);
    // Where the pill centred on `centre` begins: on whole points, so that its
    // cached surface is copied without resampling; a confirm pill is kept
    // within its screen, so its buttons can always be reached.
    [[nodiscard]] static QPointF topLeft(const Look& look, QPointF centre);

    // One pill to draw, with its opacity in the fade.
    struct Layer {
        Look look;
        double opacity = 1;
        friend bool operator==(const Layer&, const Layer&) = default;
    };

    // Call once per frame with the model's state and the chosen look.
    void update(const Look& look, BuddyState state, double time, const AccessibilityOptions& options);
    [[nodiscard]] const Look& current() const { return m_current; }
    [[nodiscard]] std::vector<Layer> layers(double time, const AccessibilityOptions& options) const;

    // Draws the layers centred on `centre`.
    void paint(QPainter& painter, QPointF centre, double time, ConfirmPill::Part pressed,
               const ViewContext& context);

  private:
    // A pill drawn once into an image with its shadows, kept while nothing in it changes.
    struct Picture {
        Look look;
        double phase = 0;
        ConfirmPill::Part pressed = ConfirmPill::Part::none;
        FloatingSurface::Look surface;
        QRgb accent = 0;
        bool dark = false;
        bool reduceMotion = false;
        bool composited = true;
        double scale = 1;
        QImage image;
        bool same(const Picture& o) const {
            return look == o.look && phase == o.phase && pressed == o.pressed && surface == o.surface &&
                   accent == o.accent && dark == o.dark && reduceMotion == o.reduceMotion &&
                   composited == o.composited && scale == o.scale;
        }
    };
    void paintLayer(QPainter& painter, const Look& look, QPointF at, double time, ConfirmPill::Part pressed,
                    const ViewContext& context, Picture& picture, SurfaceCache& surface);

    Look m_current;
    std::optional<Look> m_leaving;
    std::optional<BuddyState> m_state;
    double m_changed = -1e9;
    SurfaceCache m_shadows;
    SurfaceCache m_leavingShadows;
    Picture m_picture;
    Picture m_leavingPicture;
};

}  // namespace taluvar
