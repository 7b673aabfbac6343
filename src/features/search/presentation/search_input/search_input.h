#pragma once

#include <functional>
#include <limits>

#include <QWidget>

#include "features/search/services/search_family_key.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVariantAnimation;

namespace orv {

class AppLocalizations;
class AppScope;
class FailedLoadView;
class SearchInputNotifier;

// The one text input of the global search. Three forms by the search
// state: a progress bar while it builds, the error form when that failed
// (still typeable) and the field with its filter, run and reset buttons.
// Every text change goes to the state; a query the state holds that
// differs from the text is written back into the field.
class SearchInput : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNarrowWidth = 460;
    static constexpr int kWideWidth = 720;
    static constexpr int kLoadingWidth = 360;
    static constexpr int kButtonWidth = 48;
    static constexpr int kAnimationMs = 180;

    enum class Form { loading, failed, field };

    struct Params {
        // Receives the field's text on Enter and on the run button.
        std::function<void(const QString&)> onSubmitted;
        std::function<void()> onFilterPressed{};
        // Every press on the text area.
        std::function<void()> onTap{};
        // Every focus change of the text area, with the reason of a gain
        // (Qt::OtherFocusReason for a loss).
        std::function<void(Qt::FocusReason)> onFocusChanged{};
        // Wide while unfocused and empty.
        bool forceExpanded = false;
    };

    SearchInput(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId, Params params,
                QWidget* parent = nullptr);

    // Puts the keyboard focus into the text area while it is shown.
    void forceRequestFocus();
    void setForceExpanded(bool expanded);
    // At most this wide, whatever width its form asks for: the room its
    // holder has in a narrow title bar.
    void setWidthLimit(int limit);

    Form form() const { return m_form; }
    bool isExpanded() const;
    bool hasText() const;
    bool inputHasFocus() const;
    // The width the field is heading for (it animates there).
    int targetWidth() const { return m_targetWidth; }
    // The buttons behind the text that are shown now.
    int visibleButtons() const;

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* filterButton() const { return m_filter; }
    QToolButton* runButton() const { return m_run; }
    QToolButton* resetButton() const { return m_reset; }
    QProgressBar* progressBar() const { return m_progress; }
    // In place of the text while the search could not be set up: why, on
    // one line, with "Erneut versuchen".
    FailedLoadView* failure() const { return m_failure; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncFromState();
    void refresh();
    void animateWidth(int width);
    void applyWidth(int width);
    void submit();
    void clearSearch();

    SearchInputNotifier& m_notifier;
    Params m_params;
    Form m_form = Form::loading;
    bool m_writingFromState = false;
    // The text style was applied, and whether in the error colour.
    bool m_styled = false;
    bool m_styledInvalid = false;
    int m_targetWidth = 0;
    int m_widthLimit = std::numeric_limits<int>::max();
    QProgressBar* m_progress;
    QWidget* m_box;
    QLineEdit* m_edit;
    QWidget* m_buttonBox;
    QToolButton* m_filter;
    QToolButton* m_run;
    QToolButton* m_reset;
    FailedLoadView* m_failure;
    QVariantAnimation* m_widthAnimation;
};

// The hints of the field, by the category chosen.
struct SearchInputTexts {
    static QString shortcutHint(const AppLocalizations& l10n);
    static QString categoryHint(const AppLocalizations& l10n, const QString& label);
    static QString allCategoriesHint(const AppLocalizations& l10n);
};

} // namespace orv
