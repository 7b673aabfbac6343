#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "core/models/field_model.h"
#include "features/search/services/filters/combo_filter_options.h"
#include "features/search/state/search_input_state.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AppScope;
class FailedLoadView;
class SearchFilterInputField;
template <class T> class TenantListNotifier;

// The choice editor of a filter field: free text, with the entries of the
// field's selection list (kind: its fieldSys) offered below while the
// input has focus, best matches first. Typed text is reported as text, a
// picked entry as its name and id.
class SearchFilterInlineComboField : public QWidget {
    Q_OBJECT

public:
    struct Params {
        AppScope* scope = nullptr;
        int tenantId = 0;
        FieldModel field{};
        SearchFilterValueRef value = nullptr;
        std::function<void(SearchFilterValueRef)> onChanged{};
    };

    explicit SearchFilterInlineComboField(Params params, QWidget* parent = nullptr);

    // The owner's value after a rebuild: shown unless the user is typing.
    void setValue(SearchFilterValueRef value);

    SearchFilterInputField* input() const { return m_input; }
    // The options listed now (none while the list is hidden), and whether
    // each carries the check mark.
    QStringList shownLabels() const;
    QList<bool> shownChecks() const;
    QWidget* optionRow(const QString& label) const;
    // The failed list's text under the input, when there is a list.
    QLabel* errorLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class OptionRow;

    void listChanged();
    void handleChanged(const QString& text);
    void selectOption(const ComboFilterOption& option);
    void clearValue();
    void refresh();
    void report(SearchFilterValueRef value);

    std::function<void(SearchFilterValueRef)> m_onChanged;
    TenantListNotifier<TxtModel>* m_list = nullptr;
    SearchFilterValueRef m_value;
    QList<ComboFilterOption> m_options;
    bool m_optionsVisible = false;
    SearchFilterInputField* m_input;
    FailedLoadView* m_error = nullptr;
    QWidget* m_panel;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
    QList<OptionRow*> m_shown;
};

} // namespace orv
