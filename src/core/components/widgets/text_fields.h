#pragma once

#include <QWidget>

#include "core/components/widgets/app_text_field.h"

namespace orv {

// The user-name field of the sign-in screens: e-mail input hints, a person
// icon at the end, labelled label or "Benutzername".
class EmailField : public AppTextField {
    Q_OBJECT

public:
    explicit EmailField(const QString& label = QString(), QWidget* parent = nullptr);
};

// The password field: "Passwort", text hidden at start; the eye button at
// the end shows or hides it.
class PasswordField : public AppTextField {
    Q_OBJECT

public:
    explicit PasswordField(QWidget* parent = nullptr);

    bool isObscured() const { return m_obscured; }
    QAction* visibilityAction() const { return m_toggle; }

private:
    void showObscured(bool obscured);

    QAction* m_toggle = nullptr;
    bool m_obscured = true;
};

// A value shown in the look of a text field that takes no input: label
// always above, value in the medium body style, drawn at 70 % opacity; it
// lets every pointer event through.
class ReadOnlyField : public QWidget {
    Q_OBJECT

public:
    ReadOnlyField(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    void setValue(const QString& value);
    // Follows a change of language.
    void setLabel(const QString& label);

    static constexpr double kOpacity = 0.7;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(48, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_value;
};

} // namespace orv
