#pragma once

#include <QLabel>
#include <QString>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "companion/model/Font.h"

namespace taluvar {

// `text` as it shows in at most `maxLines` lines of `width`: unchanged when
// it fits, else cut with an ellipsis at the end of the last line. Line
// breaks in the text count.
[[nodiscard]] QString clampedText(const QString& text, const QFont& font, double width, int maxLines);
// How many lines `text` takes at `width`, with no limit.
[[nodiscard]] int lineCount(const QString& text, const QFont& font, double width);

// A wrapping text of at most a few lines in a theme font and colour, always
// plain text; optionally selectable with the mouse.
class ClampedLabel : public QLabel {
    Q_OBJECT

  public:
    ClampedLabel(const QString& text, const Font& font, ColorToken color, int maxLines, KitContext context,
                 QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_full; }
    void setColor(ColorToken color);
    [[nodiscard]] QColor color() const;
    void setMaxLines(int lines);
    [[nodiscard]] int maxLines() const { return m_maxLines; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void reclamp();

    QString m_full;
    ColorToken m_color;
    int m_maxLines;
    KitContext m_context;
};

}  // namespace taluvar
