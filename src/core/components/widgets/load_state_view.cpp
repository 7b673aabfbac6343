#include "core/components/widgets/load_state_view.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"

namespace orv {

LoadStateView::LoadStateView(AppScope& scope, FailedLoadView::Text failed, QWidget* parent)
    : QWidget(parent), m_failedText(std::move(failed)) {
    m_stack = new QStackedLayout;
    m_progress = progressIndicator(this);
    m_failure = new FailedLoadView(scope, this);
    m_failurePage = m_failure;
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_failure);
    // Made after the failure in place of the data, which a search for the
    // view's failed load then finds first.
    m_line = new FailedLoadView(scope, this, FailedLoadView::Shape::row);
    m_line->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_line);
    column->addLayout(m_stack, 1);
}

QWidget* LoadStateView::progressIndicator(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    auto* bar = new QProgressBar(holder);
    // No range: the bar runs until the wait is over.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    box->addWidget(bar, 0, Qt::AlignCenter);
    return holder;
}

void LoadStateView::addPage(QWidget* page) {
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
}

void LoadStateView::dropPage(QWidget* page) {
    if (!page)
        return;
    if (m_stack->currentWidget() == page)
        m_stack->setCurrentWidget(m_progress);
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
    if (m_page == page) {
        m_page = nullptr;
        m_line->hide();
    }
}

void LoadStateView::setProgressPage(QWidget* page) {
    if (!page || page == m_progress)
        return;
    QWidget* before = m_progress;
    const bool busy = m_stack->currentWidget() == before;
    m_progress = page;
    m_stack->addWidget(page);
    if (busy)
        m_stack->setCurrentWidget(page);
    m_stack->removeWidget(before);
    delete before;
}

void LoadStateView::setFailurePage(QWidget* page, FailedLoadView* failure) {
    if (!page || !failure || page == m_failurePage)
        return;
    QWidget* before = m_failurePage;
    const bool failed = m_stack->currentWidget() == before;
    m_failurePage = page;
    m_failure = failure;
    m_stack->addWidget(page);
    m_stack->removeWidget(before);
    delete before;
    // The failure said before went with its page.
    if (failed)
        m_stack->setCurrentWidget(m_progress);
    m_line->raise();
}

void LoadStateView::showProgress() {
    m_line->hide();
    m_stack->setCurrentWidget(m_progress);
}

void LoadStateView::showFailure(const Failure& failure) {
    if (showing() == Showing::page) {
        m_line->setFailure(m_failedText, failure);
        m_line->show();
        return;
    }
    m_line->hide();
    m_failure->setFailure(m_failedText, failure);
    m_stack->setCurrentWidget(m_failurePage);
    // The stack raised the failure to the end of the children; the line
    // goes after it again, so that a search for the view's failed load
    // finds the one shown first.
    m_line->raise();
}

void LoadStateView::showPage(QWidget* page) {
    addPage(page);
    m_page = page;
    m_line->hide();
    m_stack->setCurrentWidget(page);
}

LoadStateView::Showing LoadStateView::showing() const {
    QWidget* current = m_stack->currentWidget();
    if (current == m_progress)
        return Showing::progress;
    if (current == m_failurePage)
        return Showing::failure;
    return Showing::page;
}

QWidget* LoadStateView::currentPage() const {
    return m_page;
}

QString LoadStateView::failureText() const {
    if (showing() == Showing::failure)
        return m_failure->text();
    return m_line->isVisibleTo(this) ? m_line->text() : QString();
}

} // namespace orv
