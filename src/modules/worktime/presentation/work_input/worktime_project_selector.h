#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

#include "modules/worktime/models/project_model.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace orv {

// The four drop-downs of the project cascade: project, subproject, project
// section and work type. It shows what it is given and reports picks; the
// cascade itself (clearing and auto-choosing levels) is the caller's.
class WorktimeProjectSelector : public QWidget {
    Q_OBJECT

public:
    enum Level { project = 0, structure, segment, article };
    using Handler = std::function<void(std::optional<int> id)>;

    struct Params {
        QList<ProjectModel> projects{};
        QList<ProjectStructureModel> structures{};
        QList<ProjectSegmentModel> segments{};
        QList<ProjectArticleModel> articles{};
        std::optional<int> projectId{};
        std::optional<int> structureId{};
        std::optional<int> segmentId{};
        std::optional<int> articleId{};
        // Each runs from a copy held by its box's connection: a pick may
        // lead to setParams() while it runs.
        Handler onProject{};
        Handler onStructure{};
        Handler onSegment{};
        Handler onArticle{};
    };

    explicit WorktimeProjectSelector(Params params, QWidget* parent = nullptr);

    // Shows new lists and choices. A box whose label, shown value or
    // records (their ids, in order) changed is made anew, so neither a value
    // picked earlier nor an id of the previous list lingers.
    void setParams(Params params);

    QComboBox* box(Level level) const { return m_levels[level].box; }
    QString label(Level level) const;

    // One entry of a box: a record's id and name.
    struct Item {
        int id;
        QString name;
    };

private:
    struct LevelView {
        QWidget* frame = nullptr;
        QLabel* caption = nullptr;
        QComboBox* box = nullptr;
        QString identity;
    };

    void apply();
    void applyLevel(Level level, const QList<Item>& items, std::optional<int> chosen, const Handler& handler);
    QComboBox* makeBox(const QList<Item>& items, std::optional<int> shown);
    void connectHandler(QComboBox* box, const Handler& handler);

    Params m_params;
    QVBoxLayout* m_column;
    std::array<LevelView, 4> m_levels;
};

} // namespace orv
