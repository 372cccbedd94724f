#include "app/DrawnTexts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

namespace taluvar::test {

namespace {

constexpr double slackPx = 0.5;

// Keeps the text runs it is asked to draw and draws nothing at all.
class RecordingEngine final : public QPaintEngine {
  public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Where the widget painting now sits in the window, the part of the window it may use, and its text.
    void aim(QString place, QPointF offset, QRectF room, QRectF view, QString held) {
        m_place = std::move(place);
        m_offset = offset;
        m_room = room;
        m_view = view;
        m_held = std::move(held);
    }
    [[nodiscard]] std::vector<DrawnText> take() { return std::exchange(m_texts, {}); }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text();
        if (text.trimmed().isEmpty()) return;
        QPainter* p = painter();
        const QTransform toDevice = p->deviceTransform();
        // Up and down the glyphs' ink, across their advance, as the line lays them out.
        const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(text);
        const QRectF box(at.x(), at.y() + ink.top(), item.width(), ink.height());
        QRectF room = m_room;
        if (p->hasClipping()) room &= toDevice.mapRect(p->clipBoundingRect()).translated(m_offset);
        m_texts.push_back(
            {m_place, text, item.font(), toDevice.mapRect(box).translated(m_offset), room, m_view, m_held});
    }

    // Everything else is ink the checks do not look at.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

  private:
    QString m_place;
    QPointF m_offset;
    QRectF m_room;
    QRectF m_view;
    QString m_held;
    std::vector<DrawnText> m_texts;
};

// A device with the widget's size and resolution, so fonts come out as on screen.
class RecordingDevice final : public QPaintDevice {
  public:
    RecordingDevice(const QWidget& widget, RecordingEngine& engine) : m_widget(widget), m_engine(engine) {}
    [[nodiscard]] QPaintEngine* paintEngine() const override { return &m_engine; }

  protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override {
        const QWidget& w = m_widget;
        switch (metric) {
            case PdmWidth:
                return w.width();
            case PdmHeight:
                return w.height();
            case PdmWidthMM:
                return w.widthMM();
            case PdmHeightMM:
                return w.heightMM();
            case PdmNumColors:
                return w.colorCount();
            case PdmDepth:
                return w.depth();
            case PdmDpiX:
                return w.logicalDpiX();
            case PdmDpiY:
                return w.logicalDpiY();
            case PdmPhysicalDpiX:
                return w.physicalDpiX();
            case PdmPhysicalDpiY:
                return w.physicalDpiY();
            case PdmDevicePixelRatio:
                return static_cast<int>(w.devicePixelRatio());
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(w.devicePixelRatio() * QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    const QWidget& m_widget;
    RecordingEngine& m_engine;
};

// "Class.N" for each widget from the window down, N counting the siblings of the same class.
QString placeOf(const QWidget& widget, const QWidget& window) {
    QStringList parts;
    for (const QWidget* w = &widget; w && w != &window; w = w->parentWidget()) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        int index = 0;
        if (const QObject* parent = w->parent()) {
            for (const QObject* sibling : parent->children()) {
                if (sibling == w) break;
                if (sibling->isWidgetType() &&
                    QString::fromLatin1(sibling->metaObject()->className()) == name)
                    ++index;
            }
        }
        parts.prepend(name + QLatin1Char('.') + QString::number(index));
    }
    return parts.join(QLatin1Char('/'));
}

// The widget's part of the window: its rectangle cut by every parent's.
QRectF roomOf(const QWidget& widget, const QWidget& window) {
    QRect room(widget.mapTo(&window, QPoint()), widget.size());
    for (const QWidget* p = widget.parentWidget(); p && p != &window; p = p->parentWidget())
        room &= QRect(p->mapTo(&window, QPoint()), p->size());
    return QRectF(room & window.rect());
}

QRectF viewOf(const QWidget& widget, const QWidget& window) {
    for (const QWidget* p = widget.parentWidget(); p && p != &window; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p) return QRectF(QRect(p->mapTo(&window, QPoint()), p->size()));
    }
    return {};
}

QString heldText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    return {};
}

std::string line(const DrawnText& t) {
    return (t.place + QStringLiteral(" \"") + t.text + QStringLiteral("\"")).toStdString();
}

QString rectText(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

bool isShownCharacter(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return !QChar::isSpace(c) && category != QChar::Other_Format && category != QChar::Other_Control;
}

int ellipses(const QString& text) {
    return static_cast<int>(text.count(QChar(0x2026)) + text.count(QStringLiteral("...")));
}

}  // namespace

std::vector<DrawnText> drawnTexts(QWidget& window) {
    RecordingEngine engine;
    std::vector<DrawnText> texts;
    std::vector<QWidget*> widgets{&window};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isVisibleTo(&window) && !w->isWindow()) widgets.push_back(w);
    }
    for (QWidget* w : widgets) {
        const QRectF room = roomOf(*w, window);
        if (room.isEmpty()) continue;
        engine.aim(placeOf(*w, window), QPointF(w->mapTo(&window, QPoint())), room, viewOf(*w, window),
                   heldText(*w));
        RecordingDevice device(*w, engine);
        // Only the widget's own painting: each child is painted, and placed, on its own.
        w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        for (DrawnText& t : engine.take()) texts.push_back(std::move(t));
    }
    return texts;
}

std::vector<std::string> cutTexts(const std::vector<DrawnText>& texts) {
    std::vector<std::string> found;
    for (const DrawnText& t : texts) {
        const QRectF& b = t.box;
        QRectF r = t.room;
        const QRectF& v = t.view;
        if (!v.isNull() && (b.top() < v.top() - slackPx || b.bottom() > v.bottom() + slackPx)) {
            r.setTop(b.top());
            r.setBottom(b.bottom());
        }
        if (b.left() < r.left() - slackPx || b.top() < r.top() - slackPx || b.right() > r.right() + slackPx ||
            b.bottom() > r.bottom() + slackPx) {
            found.push_back(line(t) + " at " + rectText(b).toStdString() + " has only " +
                            rectText(r).toStdString());
        }
    }
    return found;
}

std::vector<std::string> overlappingTexts(const std::vector<DrawnText>& texts) {
    std::vector<std::string> found;
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRectF both = texts[i].box & texts[j].box;
            if (both.width() > 2 * slackPx && both.height() > 2 * slackPx)
                found.push_back(line(texts[i]) + " overlaps " + line(texts[j]));
        }
    }
    return found;
}

std::vector<std::string> textsWithoutGlyphs(const std::vector<DrawnText>& texts) {
    std::vector<std::string> found;
    for (const DrawnText& t : texts) {
        // The fonts the text engine picks for the run, fallbacks included: glyph 0 is the empty box.
        QTextLayout layout(t.text, t.font);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        bool boxed = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            boxed = boxed || std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end();
        }
        QString missing;
        const QFontMetricsF metrics(t.font);
        for (char32_t c : t.text.toUcs4()) {
            if (isShownCharacter(c) && !metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
        }
        if (boxed || !missing.isEmpty())
            found.push_back(line(t) + " has no glyph for \"" + missing.toStdString() + "\" in " +
                            t.font.family().toStdString());
    }
    return found;
}

std::vector<std::string> elidedTexts(const std::vector<DrawnText>& texts) {
    QHash<QString, QString> shown, held;
    QStringList places;
    for (const DrawnText& t : texts) {
        if (t.held.isNull()) continue;
        if (!shown.contains(t.place)) places.append(t.place);
        shown[t.place] += t.text;
        held[t.place] = t.held;
    }
    std::vector<std::string> found;
    for (const QString& place : places) {
        if (ellipses(shown[place]) > ellipses(held[place]))
            found.push_back((place + QStringLiteral(" \"") + shown[place] + QStringLiteral("\" of \"") +
                             held[place] + QStringLiteral("\""))
                                .toStdString());
    }
    return found;
}

std::vector<std::string> newElisions(const std::vector<DrawnText>& reference,
                                     const std::vector<DrawnText>& shown) {
    QHash<QString, int> before;
    QHash<QString, QString> after;
    for (const DrawnText& t : reference) before[t.place] += ellipses(t.text);
    for (const DrawnText& t : shown) after[t.place] += t.text;
    std::vector<std::string> found;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (ellipses(it.value()) > before.value(it.key()))
            found.push_back(
                (it.key() + QStringLiteral(" \"") + it.value() + QStringLiteral("\"")).toStdString());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> untranslatedTexts(const std::vector<DrawnText>& reference,
                                           const std::vector<DrawnText>& shown,
                                           const std::function<bool(const QString&)>& kept) {
    static const QRegularExpression latinLetter(QStringLiteral("[A-Za-z]"));
    QHash<QString, QStringList> before;
    for (const DrawnText& t : reference) before[t.place].append(t.text);
    std::vector<std::string> found;
    for (const DrawnText& t : shown) {
        if (!t.text.contains(latinLetter) || !before.value(t.place).contains(t.text)) continue;
        if (!kept(t.text.trimmed())) found.push_back(line(t));
    }
    return found;
}

}  // namespace taluvar::test
