#pragma once

#include <optional>

#include <QWidget>

#include "core/models/txt_model.h"
#include "core/utils/callback.h"

class QLabel;
class QLineEdit;

namespace orv {

// The body of the dialog that enters one text option (a key category or a
// type of use). It only returns the option; storing it is the caller's
// business. Fields are checked only on save.
class TxtConfigurationDialog : public QWidget {
    Q_OBJECT

public:
    TxtConfigurationDialog(QString kind, std::optional<TxtModel> existing, QWidget* parent = nullptr);

    // Checks every field and shows the messages; the option when all pass.
    std::optional<TxtModel> submit();

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* shortTermEdit() const { return m_shortTerm; }
    QLineEdit* sortEdit() const { return m_sort; }
    QLabel* nameError() const { return m_nameError; }

private:
    QString m_kind;
    std::optional<TxtModel> m_existing;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_shortTerm = nullptr;
    QLineEdit* m_sort = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_shortTermError = nullptr;
    QLabel* m_sortError = nullptr;
};

// Shows the dialog on the nearest dialog host; done gets the option Save
// produced, or none.
void showTxtConfigurationDialog(QWidget* context, const QString& itemLabel, const QString& kind,
                                const std::optional<TxtModel>& existing,
                                Callback<std::optional<TxtModel>> done);

} // namespace orv
