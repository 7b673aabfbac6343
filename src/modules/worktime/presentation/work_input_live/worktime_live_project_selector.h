#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QWidget>

#include "modules/worktime/models/project_model.h"

class QPushButton;

namespace orv {

class WorktimeProjectSelector;

// A complete choice of the live selector.
struct LiveProjectChoice {
    int projectId = 0;
    int structureId = 0;
    int segmentId = 0;
    int articleId = 0;

    friend bool operator==(const LiveProjectChoice&, const LiveProjectChoice&) = default;
};

// The body of the dialog in which the user picks what the live timer books
// on. The four drop-downs are the shared project cascade; this keeps the
// choice, narrows the lower levels to the upper ones and fills a level
// that offers a single entry. Nothing is stored before the user confirms.
class WorktimeLiveProjectSelector : public QWidget {
    Q_OBJECT

public:
    // Runs the switch and calls finished when it is over, whatever came of it.
    using OnSelected =
        std::function<void(LiveProjectChoice choice, bool timerExists, std::function<void()> finished)>;

    struct Params {
        // Already filtered by the caller.
        QList<ProjectModel> projects{};
        QList<ProjectStructureModel> structures{};
        QList<ProjectSegmentModel> segments{};
        QList<ProjectArticleModel> articles{};
        // Taken as they are: an initial choice is neither completed nor
        // corrected.
        std::optional<int> projectId{};
        std::optional<int> structureId{};
        std::optional<int> segmentId{};
        std::optional<int> articleId{};
        bool timerExists = false;
        OnSelected onSelected{};
    };

    // close: takes the dialog away (after a confirmed choice, or on cancel).
    WorktimeLiveProjectSelector(Params params, std::function<void()> close, QWidget* parent = nullptr);

    // The choice is whole and every id fits the one above it.
    bool _isComplete() const;
    QList<ProjectStructureModel> _structures() const;
    QList<ProjectSegmentModel> _segments() const;
    QList<ProjectArticleModel> _articles() const;

    void _selectProject(std::optional<int> id);
    void _selectStructure(std::optional<int> id);
    void _selectSegment(std::optional<int> id);
    void _selectArticle(std::optional<int> id);

    std::optional<int> projectId() const { return m_projectId; }
    std::optional<int> structureId() const { return m_structureId; }
    std::optional<int> segmentId() const { return m_segmentId; }
    std::optional<int> articleId() const { return m_articleId; }

    WorktimeProjectSelector* fields() const { return m_fields; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void _selectSingleStructure();
    void _selectSingleSegment();
    void _selectSingleArticle();
    void refresh();
    void applyTexts();
    void confirm();

    Params m_params;
    std::function<void()> m_close;
    std::optional<int> m_projectId;
    std::optional<int> m_structureId;
    std::optional<int> m_segmentId;
    std::optional<int> m_articleId;
    bool m_confirming = false;
    WorktimeProjectSelector* m_fields;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// Opens the selector in a dialog without a title over context; a tap
// outside or cancel closes it without calling back.
void showWorktimeLiveProjectSelector(QWidget* context, WorktimeLiveProjectSelector::Params params);

} // namespace orv
