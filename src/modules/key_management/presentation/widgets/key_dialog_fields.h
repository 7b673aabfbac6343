#pragma once

#include <optional>

#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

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

} // namespace orv
