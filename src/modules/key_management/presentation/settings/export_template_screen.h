#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/key_management/services/export_template_form.h"
#include "modules/key_management/state/key_receipt_template_notifier.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv {

class LoadStateView;

// The settings tab "Exportvorlage": the tenant's receipt template as a
// form, filled once from the stored template, with logo, colour, header
// and footer texts, the fields the receipt shows and a template path. The
// save goes to the template's notifier; its outcome and a refused logo are
// told by short-lived notices through notify. A failed save keeps the form
// with the user's edits.
class ExportTemplateScreen : public QWidget {
    Q_OBJECT

public:
    using Notify = std::function<void(const QString&)>;

    ExportTemplateScreen(AppScope& scope, int tenantId, Notify notify, QWidget* parent = nullptr);

    QLineEdit* colorField() const { return m_color; }
    QLabel* colorError() const { return m_colorError; }
    QPlainTextEdit* headerField() const { return m_header; }
    QPlainTextEdit* footerField() const { return m_footer; }
    QLineEdit* pathField() const { return m_path; }
    // Address, contact, deposit, remark, info.
    const QList<QCheckBox*>& checkRows() const { return m_checks; }
    QLabel* logoPreview() const { return m_preview; }
    QPushButton* pickButton() const { return m_pick; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const;
    // The progress indicator, the failed load, or the form.
    LoadStateView* loadState() const { return m_load; }
    const std::optional<QByteArray>& logo() const { return m_logo; }
    bool isSaving() const { return m_saving; }
    bool isPopulated() const { return m_populated; }

    void pickLogo();
    void removeLogo();
    void save();

private:
    void refresh();
    void populate(const KeyReceiptTemplateModel& stored);
    void showLogo();
    void updateButtons();
    bool mayWrite() const;
    ExportTemplateForm form() const;

    AppScope& m_scope;
    int m_tenantId;
    Notify m_notify;
    Watch<KeyReceiptTemplateNotifier> m_template;
    std::optional<QByteArray> m_logo;
    bool m_saving = false;
    bool m_populated = false;

    LoadStateView* m_load = nullptr;
    QWidget* m_formPage = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_remove = nullptr;
    QLineEdit* m_color = nullptr;
    QLabel* m_colorError = nullptr;
    QPlainTextEdit* m_header = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QList<QCheckBox*> m_checks;
    QLineEdit* m_path = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace orv
