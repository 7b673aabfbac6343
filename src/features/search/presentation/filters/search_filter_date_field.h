#pragma once

#include <functional>

#include <QWidget>

#include "core/models/field_model.h"
#include "features/search/state/search_input_state.h"

namespace orv {

class AppClock;
class SearchFilterInputField;
class SuperMonthCalendar;

// The date editor of a filter field: typed as dd.MM.yyyy (one-digit day
// and month taken too) or picked in a month calendar that opens below the
// input. Typed text counts once the user presses Enter or puts the pointer
// down anywhere outside input and calendar, so a date typed but not
// confirmed is in before a button elsewhere acts.
class SearchFilterInlineDateField : public QWidget {
    Q_OBJECT

public:
    struct Params {
        FieldModel field{};
        SearchFilterValueRef value = nullptr;
        std::function<void(SearchFilterValueRef)> onChanged{};
        const AppClock* clock = nullptr; // none: the process-wide clock
        // Marks the calendar as part of the host's tap region.
        QString tapGroup{};
    };

    explicit SearchFilterInlineDateField(Params params, QWidget* parent = nullptr);

    // The owner's value after a rebuild: shown unless the user is typing.
    void setValue(SearchFilterValueRef value);

    SearchFilterInputField* input() const { return m_input; }
    // The calendar while it is open, else null.
    SuperMonthCalendar* calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleOpen();
    void open();
    void close();
    void commitTyped();
    void commitAndClose();
    void picked(const QDateTime& day);
    void clear();
    void report(SearchFilterValueRef value);
    QString displayText() const;

    FieldModel m_field;
    std::function<void(SearchFilterValueRef)> m_onChanged;
    const AppClock* m_clock;
    QString m_tapGroup;
    SearchFilterValueRef m_value;
    SearchFilterInputField* m_input;
    SuperMonthCalendar* m_calendar = nullptr;
};

} // namespace orv
