#pragma once

#include <QString>
#include <QWidget>

#include "modules/member/models/resolved_view_field_model.h"
#include "modules/member/presentation/fields/field_layout_type.h"
#include "modules/member/state/members_main_state.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orv {

class TxtEntriesModel;

// One read-only field of the person page, shown by its type: a drop-down
// for "combo" (entries from the selection list of the field's fieldSys,
// the one whose id reads as the value shown, none for an empty or unknown
// value), the date of "date" as dd.MM.yyyy, and the value as text for
// every other type. Nothing can be changed.
class FieldBuilder : public QWidget {
    Q_OBJECT

public:
    enum class Kind { text, combo, date };

    FieldBuilder(const ResolvedViewFieldModel& cell, const TxtMap& txtMap, const QString& value,
                 FieldLayoutType layout, QWidget* parent = nullptr);

    static Kind kindOf(const FieldModel& field);

    // Shows another value in the same field (another person's, say).
    void setValue(const QString& value);

    Kind kind() const { return m_kind; }
    FieldLayoutType layoutType() const { return m_layout; }
    // The field's label in the language it was built in.
    const QString& label() const { return m_label; }
    // The text field of "text" and "date", else null.
    QLineEdit* lineEdit() const { return m_edit; }
    // The drop-down of "combo", else null.
    QComboBox* comboBox() const { return m_combo; }
    // The label column of labelLeft, else null.
    QLabel* leftLabel() const { return m_leftLabel; }

private:
    class Outline;

    QWidget* buildControl(const ResolvedViewFieldModel& cell, const TxtMap& txtMap, const QString& value);

    Kind m_kind;
    FieldLayoutType m_layout;
    QString m_label;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    TxtEntriesModel* m_entries = nullptr;
    QLabel* m_leftLabel = nullptr;
};

} // namespace orv
