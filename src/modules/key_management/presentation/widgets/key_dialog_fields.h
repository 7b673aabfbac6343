#pragma once

#include <optional>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

// A dialog field with its message below it, hidden until a save finds a
// fault.
struct KeyDialogField {
    QWidget* box = nullptr; // the field and its message, to be labelled
    QLabel* error = nullptr;

    static KeyDialogField around(QWidget* parent, QWidget* field) {
        KeyDialogField f;
        f.box = new QWidget(parent);
        auto* column = new QVBoxLayout(f.box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(field);
        f.error = new QLabel(f.box);
        f.error->setWordWrap(true);
        f.error->hide();
        TextStyle style = BuildContextX::textStyle(f.error, UITextRole::label, UIRegion::dialog);
        style.color = BuildContextX::colors(parent).error;
        applyTextStyle(f.error, style);
        column->addWidget(f.error);
        return f;
    }

    // Shows the message (none: clears it) and the field's error border.
    static bool show(QLabel* error, QWidget* field, const std::optional<QString>& message) {
        error->setText(message.value_or(QString()));
        error->setVisible(message.has_value());
        setFieldError(field, message.has_value());
        return !message.has_value();
    }
};

// "Abbrechen" and "Speichern" of a key-management dialog: cancel closes it
// without an answer, save closes it with what body's submit() returns, or
// keeps it open while submit() refuses.
template <class T, class Body>
QList<QAbstractButton*> keyDialogSaveActions(const AppDialogHandle<T>& handle, QPointer<Body> body) {
    const AppLocalizations& l = BuildContextX::l10n(handle.widget());
    auto* cancel = new QPushButton(l.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"));
    auto* save = new QPushButton(l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva"));
    applyButtonStyle(cancel, BuildContextX::textButtonStyle(handle.widget(), UIRegion::dialog));
    applyButtonStyle(save, BuildContextX::filledButtonStyle(handle.widget(), UIRegion::dialog));
    save->setIcon(save->style()->standardIcon(QStyle::SP_DialogSaveButton));
    QObject::connect(cancel, &QPushButton::clicked, [handle] { handle.dismiss(); });
    QObject::connect(save, &QPushButton::clicked, [handle, body] {
        if (!body)
            return;
        if (const std::optional<T> answer = body->submit())
            handle.close(*answer);
    });
    return QList<QAbstractButton*>{cancel, save};
}

} // namespace orv
