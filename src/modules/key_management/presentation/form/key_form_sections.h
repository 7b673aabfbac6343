#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "core/models/txt_model.h"
#include "modules/key_management/presentation/form_kit/character_filter_validator.h"
#include "modules/key_management/presentation/form_kit/responsive_form_grid.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orv {

// A multi-line field that starts with one line and grows with its text.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit GrowingTextEdit(QWidget* parent = nullptr);

private:
    void fitHeight();
};

// A read-only date box of the distribution section: shows its text or "-"
// and reports a click.
class KeyDateBox : public QPushButton {
    Q_OBJECT

public:
    explicit KeyDateBox(QWidget* parent = nullptr);

    void setDateText(const QString& text);
    // Dimmed boxes ignore clicks.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

private:
    void restyle();
    bool m_dimmed = false;
};

class AppLocalizations;

// A text of the form in the four languages; the form shows each in the
// language of the moment and again in a newly chosen one.
struct KeyFormText {
    const char16_t* de;
    const char16_t* en;
    const char16_t* fr;
    const char16_t* it;

    // The same text in every language (names of products and the like).
    static KeyFormText same(const char16_t* text) { return {text, text, text, text}; }
    QString in(const AppLocalizations& l10n) const;
};

// A labelled field of a section before its grid is made.
struct KeyFormField {
    KeyFormText label;
    QWidget* child = nullptr;
    bool fullWidth = false;
};

// One section of the distribution form: a title band with at most one
// action button to its right, then its fields in responsive grids. The
// fields' checks run only when the page validates. Every text follows a
// change of the language.
class KeyFormSection : public QWidget {
    Q_OBJECT

public:
    // Runs every check, shows each message under its field; true when none
    // has one.
    bool validate();
    // The message shown under a field, empty when none.
    QString errorOf(const QWidget* field) const;
    // The first field, in the order shown, with a message; null when none.
    QWidget* firstFieldWithError() const;

protected:
    KeyFormSection(KeyFormText title, QWidget* parent);

    struct Check {
        QWidget* field = nullptr;
        QLabel* error = nullptr;
        KeyFieldValidator check;
        std::function<QString()> text;
    };

    QPushButton* addHeaderButton(KeyFormText text, const QString& icon);
    // A labelled text field with its check, for a grid.
    QLineEdit* lineField(QList<KeyFormField>& items, KeyFormText label, const KeyFieldValidator& check);
    GrowingTextEdit* multiLineField(QList<KeyFormField>& items, KeyFormText label,
                                    const KeyFieldValidator& check);
    // The fields in a grid below what the section has so far.
    void addGrid(const QList<KeyFormField>& fields, bool alignLastRowEnd);
    // Runs apply with the language now and after every change of it.
    void translated(std::function<void(const AppLocalizations&)> apply);
    // A check whose message names the field in the language of the moment.
    KeyFieldValidator requiredText(KeyFormText label);
    KeyMessageLanguage language() const;

    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_header = nullptr;
    QList<Check> m_checks;
};

// Which piece of the key set: serial number and the two lock-system numbers,
// with the receipt button for a stored distribution.
class KeySection : public KeyFormSection {
    Q_OBJECT

public:
    explicit KeySection(QWidget* parent = nullptr);

    QLineEdit* serialNumber() const { return m_serial; }
    QLineEdit* eloLogic() const { return m_eloLogic; }
    QLineEdit* elostar() const { return m_elostar; }
    QPushButton* receiptButton() const { return m_receipt; }
    void setReceiptOffered(bool offered);

signals:
    void receiptRequested();

private:
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_eloLogic = nullptr;
    QLineEdit* m_elostar = nullptr;
    QPushButton* m_receipt = nullptr;
};

// To whom: the eight person fields and the person search.
class PersonSection : public KeyFormSection {
    Q_OBJECT

public:
    explicit PersonSection(QWidget* parent = nullptr);

    QLineEdit* salutation() const { return m_salutation; }
    QLineEdit* firstName() const { return m_firstName; }
    QLineEdit* lastName() const { return m_lastName; }
    QLineEdit* street() const { return m_street; }
    QLineEdit* postalCodeCity() const { return m_postalCodeCity; }
    QLineEdit* phone() const { return m_phone; }
    QLineEdit* mobile() const { return m_mobile; }
    QLineEdit* email() const { return m_email; }
    QPushButton* searchButton() const { return m_search; }

    // Digits, white space and + - / ( ) .
    static bool isPhoneCharacter(QChar c);

signals:
    void searchRequested();

private:
    QLineEdit* m_salutation = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_street = nullptr;
    QLineEdit* m_postalCodeCity = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_email = nullptr;
    QPushButton* m_search = nullptr;
};

// How and when: function, type of use, deposit, both dates, remark and
// info, with the key-return button.
class DistributionSection : public KeyFormSection {
    Q_OBJECT

public:
    explicit DistributionSection(QWidget* parent = nullptr);

    QLineEdit* function() const { return m_function; }
    QComboBox* typeOfUse() const { return m_typeOfUse; }
    QLineEdit* depot() const { return m_depot; }
    KeyDateBox* issueDate() const { return m_issue; }
    KeyDateBox* returnDate() const { return m_return; }
    GrowingTextEdit* remark() const { return m_remark; }
    GrowingTextEdit* info() const { return m_info; }
    QPushButton* returnKeyButton() const { return m_returnKey; }

    // Fills the drop-down afresh whenever the options or the choice differ
    // from what it was built for; an unknown or missing choice shows the hint.
    void setTypeOfUse(const QList<TxtModel>& options, std::optional<qint64> selected);
    void setDates(const QString& issueText, const QString& returnText, bool hasReturnDate);

    // The identity the drop-down was last built for.
    static QString typeOfUseIdentity(int optionCount, std::optional<qint64> selected);

signals:
    void typeOfUseChanged(std::optional<qint64> id);
    void issueDateRequested();
    void returnDateRequested();
    void returnKeyRequested();

private:
    QLineEdit* m_function = nullptr;
    QComboBox* m_typeOfUse = nullptr;
    QList<std::pair<qint64, QString>> m_typeOfUseItems; // what the drop-down shows
    QLineEdit* m_depot = nullptr;
    KeyDateBox* m_issue = nullptr;
    KeyDateBox* m_return = nullptr;
    GrowingTextEdit* m_remark = nullptr;
    GrowingTextEdit* m_info = nullptr;
    QPushButton* m_returnKey = nullptr;
};

} // namespace orv
