#pragma once

#include "reports/engine/BandReport.h"

#include <QAbstractScrollArea>
#include <QDialog>

class QLabel;

// The built pages one under the other, painted only when they come into
// view, so that a list of thousands of pages opens at once and holds no
// picture of every page.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    ReportPageView(const QList<ReportPage>& pages, QWidget* parent = nullptr);

    // Screen pixels for one millimetre of paper.
    double zoom() const { return m_zoom; }
    void setZoom(double pixelsPerMillimetre);
    void fitWidth();
    // The paper's own size on the screen, or the view's width when that is
    // larger, scrolled to the first page's top right corner, where Persian
    // lines start.
    void showFirstPageFromTheRight();
    void showPage(int page);
    // The page most of the window shows, counted from 0.
    int currentPage() const;

signals:
    void currentPageChanged(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pageSize() const;
    double pageStep() const;
    void updateScrollBars();

    const QList<ReportPage>& m_pages;
    double m_zoom = 2.0;
};

// The print preview of a report: the pages, zoom and the print dialog from
// which the user prints all pages, a range of them, or the one in view.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(const QList<ReportPage>& pages, QWidget* parent = nullptr);

    // The window's size on a screen whose free area is `available`: the size
    // it last had (none when invalid) or its usual one, made smaller where the
    // screen is, its frame included.
    static QSize openingSize(const QSize& remembered, const QSize& available);

    ReportPageView* view() const { return m_view; }
    void print();
    // Asks for a new file and writes the pages into it as a PDF whose text
    // layer holds the stored text.
    void savePdf();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showPageNumber(int page);
    void writePdf(const QString& path, const ReportPrintRange& range, bool newFileOnly);

    const QList<ReportPage>& m_pages;
    ReportPageView* m_view;
    QLabel* m_pageNumber;
    bool m_shownBefore = false;
    QSize m_openingSize;
};
