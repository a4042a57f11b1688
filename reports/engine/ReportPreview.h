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
    // The page most of the window shows, counted from 0.
    int currentPage() const;

signals:
    void currentPageChanged(int page);

protected:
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

    ReportPageView* view() const { return m_view; }
    void print();
    // Asks for a new file and writes the pages into it as a PDF whose text
    // layer holds the stored text.
    void savePdf();

private:
    void showPageNumber(int page);
    void writePdf(const QString& path, const ReportPrintRange& range, bool newFileOnly);

    const QList<ReportPage>& m_pages;
    ReportPageView* m_view;
    QLabel* m_pageNumber;
};
