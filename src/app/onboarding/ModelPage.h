#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

#include "app/kit/KitContext.h"

namespace taluvar {

class ClampedLabel;
class KitLabel;
class LinkButton;
class OnboardingFlow;
class PrimaryButton;
class SecondaryButton;
class SymbolMark;

// The model page: provider and model, the provider's key (stored in the
// login keyring, never shown unless asked), where to get one, "Continue".
class ModelPage : public QWidget {
    Q_OBJECT

  public:
    // `clipboard` reads the clipboard's text for "Paste".
    ModelPage(OnboardingFlow& flow, std::function<std::string()> clipboard, KitContext context,
              QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* providerPicker() const { return m_provider; }
    [[nodiscard]] QLineEdit* modelField() const { return m_model; }
    // The saved state's row and the entry state's row; one of them shows
    // when the provider takes a key.
    [[nodiscard]] QWidget* savedRow() const { return m_savedRow; }
    [[nodiscard]] QWidget* entryRow() const { return m_entryRow; }
    [[nodiscard]] KitLabel* savedText() const { return m_savedText; }
    [[nodiscard]] LinkButton* replace() const { return m_replace; }
    [[nodiscard]] QLineEdit* keyField() const { return m_key; }
    [[nodiscard]] QAbstractButton* eye() const { return m_eye; }
    [[nodiscard]] SecondaryButton* paste() const { return m_paste; }
    [[nodiscard]] SecondaryButton* save() const { return m_save; }
    [[nodiscard]] KitLabel* failure() const { return m_failure; }
    [[nodiscard]] ClampedLabel* hint() const { return m_hint; }
    [[nodiscard]] PrimaryButton* continueButton() const { return m_continue; }
    [[nodiscard]] LinkButton* useDemo() const { return m_useDemo; }

    void refresh();

  private:
    OnboardingFlow& m_flow;
    std::function<std::string()> m_clipboard;
    QComboBox* m_provider;
    QLineEdit* m_model;
    QWidget* m_savedRow;
    KitLabel* m_savedText;
    LinkButton* m_replace;
    QWidget* m_entryRow;
    QLineEdit* m_key;
    QAbstractButton* m_eye;
    SymbolMark* m_eyeMark;
    SecondaryButton* m_paste;
    SecondaryButton* m_save;
    KitLabel* m_failure;
    ClampedLabel* m_hint;
    PrimaryButton* m_continue;
    LinkButton* m_useDemo;
};

}  // namespace taluvar
