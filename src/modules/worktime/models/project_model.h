#pragma once

#include <QString>

namespace orv {

// The four levels hours are booked on: project, structure, segment, article.

struct ProjectModel {
    int id = 0;
    QString name;

    friend bool operator==(const ProjectModel&, const ProjectModel&) = default;
};

struct ProjectStructureModel {
    int id = 0;
    QString name;
    int projectId = 0;

    friend bool operator==(const ProjectStructureModel&, const ProjectStructureModel&) = default;
};

struct ProjectSegmentModel {
    int id = 0;
    QString name;
    int projectStructureId = 0;

    friend bool operator==(const ProjectSegmentModel&, const ProjectSegmentModel&) = default;
};

struct ProjectArticleModel {
    int id = 0;
    QString name;
    int projectStructureId = 0;
    int projectSegmentId = 0;
    // "produktiv" or "unproduktiv" mark work, "absenz" time off.
    QString txtSysProductiv;
    // For time off: "ferien" (holiday) or "einzeln" (absence).
    QString txtSysWorktype;

    friend bool operator==(const ProjectArticleModel&, const ProjectArticleModel&) = default;
};

} // namespace orv
