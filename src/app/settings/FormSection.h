#pragma once

#include <QWidget>
#include <string_view>

#include "app/kit/KitContext.h"

class QVBoxLayout;

namespace taluvar {

class FormHeader;

// One section of a grouped form: its heading over a rounded card whose rows
// are divided by hairlines. A labelled row has its label on the leading side
// and its value on the trailing side; a hidden row takes no space.
class FormSection : public QWidget {
    Q_OBJECT

  public:
    // `header` is looked up in the interface language; an empty key gives no heading.
    FormSection(std::string_view header, KitContext context, QWidget* parent = nullptr);

    // A row of the label and the value; returns the row.
    QWidget* addRow(const QString& label, QWidget* value);
    // A row the widget fills; returns the row.
    QWidget* addWide(QWidget* content);
    [[nodiscard]] FormHeader* header() const { return m_header; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    FormHeader* m_header = nullptr;
    QWidget* m_card;
    QVBoxLayout* m_rows;
    friend class FormCard;
};

}  // namespace taluvar
