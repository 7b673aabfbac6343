#pragma once

#include <functional>

#include <QWidget>

#include "features/search/state/filter_editor_kind.h"
#include "features/search/state/search_input_state.h"

namespace orv {

class AppClock;
class AppScope;
class CircleActionButton;
class CompactSwitch;
class SearchFilterInlineComboField;
class SearchFilterInlineDateField;
class SearchFilterInputField;
class SearchFilterRow;

// One field row of the filter panel: the field's label, the editor its type
// asks for, and the remove button. Reports every new value; the owner keeps
// it and hands it back through setEntry when it rebuilds.
class FilterField : public QWidget {
    Q_OBJECT

public:
    struct Params {
        AppScope* scope = nullptr; // for the selection lists of choice fields
        int tenantId = 0;
        SearchFilterEntry entry{};
        std::function<void(SearchFilterValueRef)> onChanged{};
        std::function<void()> onRemove{};
        const AppClock* clock = nullptr;
        QString tapGroup{};
    };

    explicit FilterField(Params params, QWidget* parent = nullptr);

    // The entry with the owner's current value. A text or number row the
    // user is typing in keeps its text.
    void setEntry(const SearchFilterEntry& entry);

    FilterEditorKind kind() const { return m_kind; }
    const FieldModel& field() const { return m_entry.field; }
    SearchFilterRow* row() const { return m_row; }
    // The typing input of text and number rows, else null.
    SearchFilterInputField* textInput() const { return m_text; }
    SearchFilterInlineComboField* comboField() const { return m_combo; }
    SearchFilterInlineDateField* dateField() const { return m_date; }
    CompactSwitch* switchButton() const { return m_switch; }
    // The read-only box of an unknown type, else null.
    SearchFilterInputField* typeBox() const { return m_typeBox; }
    CircleActionButton* removeButton() const { return m_remove; }
    // Where focus goes when the panel puts it on this row.
    QWidget* focusTarget() const;

private:
    QWidget* buildEditor(const Params& params);
    QString initialText(const SearchFilterValueRef& value) const;
    void typed(const QString& text);
    void report(SearchFilterValueRef value);

    SearchFilterEntry m_entry;
    FilterEditorKind m_kind;
    std::function<void(SearchFilterValueRef)> m_onChanged;
    SearchFilterInputField* m_text = nullptr;
    SearchFilterInlineComboField* m_combo = nullptr;
    SearchFilterInlineDateField* m_date = nullptr;
    CompactSwitch* m_switch = nullptr;
    SearchFilterInputField* m_typeBox = nullptr;
    CircleActionButton* m_remove;
    SearchFilterRow* m_row;
};

} // namespace orv
