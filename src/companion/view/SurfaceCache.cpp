#include "companion/view/SurfaceCache.h"

#include <QPainter>
#include <cmath>

#include "companion/view/SoftShadow.h"

namespace taluvar {

void SurfaceCache::paint(QPainter& painter, const QPainterPath& shape, Material material,
                         const ViewContext& context) {
    QRectF bounds = shape.boundingRect();
    QPointF at = bounds.topLeft();
    Key key{shape.translated(-at), FloatingSurface::look(material, context), context.composited,
            painter.device() ? painter.device()->devicePixelRatioF() : 1};
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            if (it != m_entries.begin()) m_entries.splice(m_entries.begin(), m_entries, it);
            painter.drawImage(at + m_entries.front().offset, m_entries.front().image);
            return;
        }
    }
    QMarginsF room = key.composited ? shadowReach : QMarginsF(1, 1, 1, 1);
    QSize size(static_cast<int>(std::ceil((bounds.width() + room.left() + room.right()) * key.scale)),
               static_cast<int>(std::ceil((bounds.height() + room.top() + room.bottom()) * key.scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(key.scale, key.scale);
        p.translate(room.left(), room.top());
        if (key.composited) {
            for (const auto& shadow : {SoftShadow::ofPath(key.shape, 9, QColor::fromRgbF(0, 0, 0, 0.16f),
                                                          QPointF(0, 6), key.scale),
                                       SoftShadow::ofPath(key.shape, 1, QColor::fromRgbF(0, 0, 0, 0.10f),
                                                          QPointF(0, 1), key.scale)})
                p.drawImage(shadow.topLeft, shadow.image);
        }
        FloatingSurface::paintBackground(p, key.shape, key.look, key.composited);
    }
    image.setDevicePixelRatio(key.scale);
    m_entries.push_front({std::move(key), std::move(image), QPointF(-room.left(), -room.top())});
    if (m_entries.size() > capacity) m_entries.pop_back();
    painter.drawImage(at + m_entries.front().offset, m_entries.front().image);
}

}  // namespace taluvar
