/*
 * Builds one filter row whose editor depends on the field's type, and passes edits to the owner as
 * filter values. The constructor fixes the editor kind and creates the matching widget through
 * buildEditor(). Input from the editors goes through report(), which stores the value and then
 * calls the owner; setEntry() is the way back and updates the editor that exists. The kind stays
 * the same for the row's lifetime, so a field of another type needs a new row.
 */
#include "features/search/presentation/filters/filter_field.h"

#include <QBoxLayout>
#include <QLineEdit>

#include "core/components/widgets/compact_switch.h"
#include "core/l10n/field_label_localizer.h"
#include "core/theme/ui/build_context.h"
#include "features/search/presentation/filters/search_filter_combo_field.h"
#include "features/search/presentation/filters/search_filter_date_field.h"
#include "features/search/presentation/filters/search_filter_row.h"
#include "features/search/presentation/filters/search_filter_texts.h"

namespace orv {

// buildEditor() runs inside the initializer list: it reads m_kind and sets the editor pointers.
// The header therefore has to declare those members before m_row; declared after it, their null
// initializers would wipe the pointers again. The label and button texts start empty and are
// filled in the bindUi callback.
FilterField::FilterField(Params params, QWidget* parent)
    : QWidget(parent), m_entry(params.entry), m_kind(FilterEditorKinds::of(params.entry.field.fieldTypeName)),
      m_onChanged(std::move(params.onChanged)), m_remove(new CircleActionButton(QString(), this)),
      m_row(new SearchFilterRow(QString(), buildEditor(params), m_remove, this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_row);
    connect(m_remove, &CircleActionButton::clicked, this, [onRemove = std::move(params.onRemove)] {
        if (onRemove)
            onRemove();
    });
    bindUi(this, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        m_row->setLabel(FieldLabelLocalizer::resolve(l10n, m_entry.field.fieldSys, m_entry.field.fieldLabel));
        m_remove->setAccessibleName(SearchFilterTexts::removeOption(l10n));
        m_remove->setToolTip(SearchFilterTexts::removeOption(l10n));
    });
}

QWidget* FilterField::buildEditor(const Params& params) {
    const SearchFilterValueRef& value = params.entry.value;
    auto reportTo = [this](SearchFilterValueRef v) { report(std::move(v)); };
    switch (m_kind) {
    case FilterEditorKind::text:
    case FilterEditorKind::number: {
        m_text = new SearchFilterInputField({.numeric = m_kind == FilterEditorKind::number}, this);
        // Filled before the signals are connected, so showing the stored value is not reported as
        // an edit.
        m_text->setText(initialText(value));
        m_text->setShowClear(!m_text->text().trimmed().isEmpty());
        connect(m_text, &SearchFilterInputField::changed, this, &FilterField::typed);
        connect(m_text, &SearchFilterInputField::clearRequested, this, [this] {
            m_text->setText(QString());
            m_text->setShowClear(false);
            // Reported here explicitly, so that clearing reaches the owner whether or not
            // setText() signals a change.
            report(emptySearchFilterValue());
        });
        return m_text;
    }
    case FilterEditorKind::date:
        m_date = new SearchFilterInlineDateField({.field = params.entry.field,
                                                  .value = value,
                                                  .onChanged = reportTo,
                                                  .clock = params.clock,
                                                  .tapGroup = params.tapGroup},
                                                 this);
        return m_date;
    case FilterEditorKind::choice:
        m_combo = new SearchFilterInlineComboField({.scope = params.scope,
                                                    .tenantId = params.tenantId,
                                                    .field = params.entry.field,
                                                    .value = value,
                                                    .onChanged = reportTo},
                                                   this);
        return m_combo;
    case FilterEditorKind::toggle: {
        // The holder and its stretch keep the switch at its own size at the start of the row
        // instead of across its full width.
        auto* holder = new QWidget(this);
        auto* box = new QHBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        // A missing value and a value without a boolean both show as off.
        m_switch =
            new CompactSwitch({.value = value && value->boolValue.value_or(false), .scale = 0.88}, holder);
        // Off is a filter of its own; only removing the row drops it.
        m_switch->setOnChanged([this](bool on) {
            m_switch->setValue(on);
            report(makeFilterValue({.boolValue = on}));
        });
        box->addWidget(m_switch);
        box->addStretch();
        return holder;
    }
    case FilterEditorKind::unknown:
        break;
    }
    // A type without an editor shows its lower-cased name in a box that takes neither typing nor
    // focus. Nothing is connected to it, so the row reports no value.
    m_typeBox = new SearchFilterInputField({}, this);
    m_typeBox->setText(params.entry.field.fieldTypeName.toLower());
    m_typeBox->lineEdit()->setReadOnly(true);
    m_typeBox->lineEdit()->setFocusPolicy(Qt::NoFocus);
    return m_typeBox;
}

QString FilterField::initialText(const SearchFilterValueRef& value) const {
    if (!value)
        return {};
    // Numbers are held in another form than the text member, so they need their own conversion
    // back to text.
    if (m_kind == FilterEditorKind::number)
        return FilterEditorKinds::numberText(value);
    return value->text.value_or(QString());
}

void FilterField::typed(const QString& text) {
    // Blanks alone do not count as input, so they offer no clear button.
    m_text->setShowClear(!text.trimmed().isEmpty());
    report(m_kind == FilterEditorKind::number ? FilterEditorKinds::numberValue(text)
                                              : FilterEditorKinds::textValue(text));
}

void FilterField::report(SearchFilterValueRef value) {
    // Stored before the callback runs, so the row already holds the new value if the owner calls
    // back into it.
    m_entry.value = value;
    if (m_onChanged)
        m_onChanged(std::move(value));
}

void FilterField::setEntry(const SearchFilterEntry& entry) {
    // Only the value is taken over; the field, its label and the editor kind remain those of
    // construction.
    m_entry.value = entry.value;
    if (m_text) {
        const QString text = initialText(entry.value);
        // The returned value may differ from what was typed: "anna " is reported trimmed as
        // "anna", and writing that back would swallow the blank before the next word. Equal text
        // is skipped as well, which leaves the input untouched.
        if (!m_text->lineEdit()->hasFocus() && m_text->text() != text) {
            m_text->setText(text);
            m_text->setShowClear(!text.trimmed().isEmpty());
        }
    } else if (m_date) {
        m_date->setValue(entry.value);
    } else if (m_combo) {
        m_combo->setValue(entry.value);
    } else if (m_switch) {
        m_switch->setValue(entry.value && entry.value->boolValue.value_or(false));
    }
}

QWidget* FilterField::focusTarget() const {
    // Rows without a typing input return null, and the panel then focuses its own "contains" input
    // instead.
    if (m_text)
        return m_text->lineEdit();
    return nullptr;
}

} // namespace orv
