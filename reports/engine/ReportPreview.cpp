/*
 * Shows built report pages in a dialog where the user looks them over, prints them or saves them
 * as PDF. ReportPageView stacks the pages top to bottom with a gap around each, sized by a zoom in
 * pixels per millimetre, and its vertical scroll value is the place in the document: page i starts
 * at i page steps, a step being the page height plus the gap. Every scroll emits the page at the
 * viewport's middle, which ReportPreview shows in its toolbar. The dialog opens at the size the
 * user last gave it, bounded by the screen, and prints through BandReport::print or writes a file
 * through BandReport::printPdf.
 */
#include "reports/engine/ReportPreview.h"

#include "store/DatabaseError.h"
#include "store/UserText.h"
#include "widgets/ErrorBox.h"
#include "widgets/FileDialog.h"
#include "widgets/PrintDialog.h"
#include "widgets/ProgressBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString PreviewTitle = QStringLiteral("پیش‌نمایش چاپ");
const QString PrintText = QStringLiteral("چاپ…");
const QString SavePdfText = QStringLiteral("ذخیره PDF");
const QString PdfFilter = QStringLiteral("PDF (*.pdf)");
const QString PdfFileName = QStringLiteral("report.pdf");
const QString CannotWriteText = QStringLiteral("نوشتن پرونده %1 ممکن نشد: %2");
const QString ZoomInText = QStringLiteral("بزرگ‌تر");
const QString ZoomOutText = QStringLiteral("کوچک‌تر");
const QString FitWidthText = QStringLiteral("هم‌اندازهٔ پنجره");
const QString CloseText = QStringLiteral("بستن");
const QString PageNumberText = QStringLiteral("صفحهٔ %1 از %2");
const QString PrintingText = QStringLiteral("چاپ صفحه‌ها: %1 از %2");

constexpr double MillimetresPerInch = 25.4;
constexpr int PageGap = 12; // pixels around and between pages
constexpr double ZoomFactor = 1.25;
constexpr double SmallestZoom = 0.5;
constexpr double LargestZoom = 12.0;
constexpr QSize PreviewSize(900, 1000);
// Room left on the screen for the window manager's frame and title bar.
constexpr QSize FrameAllowance(16, 48);
const QString SettingsOrganization = QStringLiteral("phonebook");
const QString SettingsFile = QStringLiteral("windows");
const QString SizeSetting = QStringLiteral("ReportPreview/size");

} // namespace

ReportPageView::ReportPageView(const QList<ReportPage>& pages, QWidget* parent)
    : QAbstractScrollArea(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("pageView"));
    // Paper has no reading direction: pages hang from the top left as on a desk.
    setLayoutDirection(Qt::LeftToRight);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
}

QSizeF ReportPageView::pageSize() const
{
    return QSizeF(BandReport::PageWidth * m_zoom, BandReport::PageHeight * m_zoom);
}

double ReportPageView::pageStep() const
{
    return pageSize().height() + PageGap;
}

// Keeps the same place across a zoom by scaling the scroll value with the page step: at zoom 1 the
// step is 297 + 12 = 309, so value 1545 is position 5.0; at zoom 2 the step is 606 and the new
// value 3030. The ranges are remade before the value is set, so it is not clamped to the old
// maximum.
void ReportPageView::setZoom(double pixelsPerMillimetre)
{
    const double oldStep = pageStep();
    const double position = verticalScrollBar()->value() / oldStep;
    m_zoom = std::clamp(pixelsPerMillimetre, SmallestZoom, LargestZoom);
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::lround(position * pageStep())));
    viewport()->update();
}

void ReportPageView::fitWidth()
{
    // The viewport less a gap on each side: 654 pixels give 630 / 210 = 3 pixels per millimetre. A
    // viewport narrower than the gaps still gives a positive zoom, which setZoom raises to its
    // smallest.
    const int room = viewport()->width() - 2 * PageGap;
    setZoom(std::max(double(room), 1.0) / BandReport::PageWidth);
}

void ReportPageView::showFirstPageFromTheRight()
{
    // Opens at paper size, the screen's pixels per millimetre (about 3.78 at 96 dpi), or at the
    // view's width when that is larger, and scrolls fully right so the page's right edge is in
    // view.
    const double paperSize = logicalDpiX() / MillimetresPerInch;
    const double viewWidth = double(viewport()->width() - 2 * PageGap) / BandReport::PageWidth;
    setZoom(std::max(paperSize, viewWidth));
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
    showPage(0);
}

void ReportPageView::showPage(int page)
{
    // Puts the page's sheet one gap below the viewport's top. A negative page, as End gives on an
    // empty list, becomes page 0, and a value past the end is held at the scroll bar's maximum.
    verticalScrollBar()->setValue(int(std::lround(std::max(page, 0) * pageStep())));
}

int ReportPageView::currentPage() const
{
    if (m_pages.isEmpty())
        return 0;
    // With a step of 309, a scroll value of 200 and a 600-pixel viewport the middle is at 500,
    // which is page 1; the result is clamped to the pages that exist.
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    return std::clamp(int(middle / pageStep()), 0, int(m_pages.size()) - 1);
}

void ReportPageView::updateScrollBars()
{
    const QSizeF page = pageSize();
    // Every page step plus one closing gap: three pages at zoom 1 are 3 × 309 + 12 = 939 pixels
    // high. The range is what lies beyond the viewport, or 0 when everything fits.
    const int contentHeight = int(std::ceil(m_pages.size() * pageStep() + PageGap));
    const int contentWidth = int(std::ceil(page.width() + 2 * PageGap));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportPageView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Home)
        showPage(0);
    else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_End)
        showPage(int(m_pages.size()) - 1);
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void ReportPageView::scrollContentsBy(int dx, int dy)
{
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    // paintEvent places pages from the scroll values, not from scrolled pixels, so the whole
    // viewport is repainted.
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void ReportPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QSizeF page = pageSize();
    const double left =
        std::max(double(PageGap), (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const double top = PageGap - verticalScrollBar()->value();
    // Only pages crossing the rectangle being painted are drawn; their indices come from its top
    // and bottom, measured from the first page's top, divided by the page step.
    const int firstShown = std::max(0, int((event->rect().top() - top) / pageStep()));
    const int lastShown = std::min(int(m_pages.size()) - 1, int((event->rect().bottom() - top) / pageStep()));
    // Pages are laid out in millimetres at the screen's resolution and then scaled, so
    // that their fonts grow with the zoom like everything else on them.
    const double screenUnits = logicalDpiX() / MillimetresPerInch;
    for (int i = firstShown; i <= lastShown; ++i) {
        const QRectF sheet(left, top + i * pageStep(), page.width(), page.height());
        painter.fillRect(sheet.translated(3, 3), palette().shadow());
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft());
        // The page is laid out in screen units and scaled by zoom over those units: at 96 dpi the
        // units are about 3.78, so a zoom of 7.56 scales by 2.
        painter.scale(m_zoom / screenUnits, m_zoom / screenUnits);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        BandReport::paintPage(painter, m_pages[i], screenUnits);
        painter.restore();
    }
}

ReportPreview::ReportPreview(const QList<ReportPage>& pages, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_view(new ReportPageView(pages, this)), m_pageNumber(new QLabel(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(PreviewTitle);
    setLayoutDirection(Qt::RightToLeft);
    // With no screen yet, the remembered size is not applied.
    if (const QScreen* shownOn = screen()) {
        const QSettings settings(SettingsOrganization, SettingsFile);
        m_openingSize =
            openingSize(settings.value(SizeSetting).toSize(), shownOn->availableGeometry().size());
        resize(m_openingSize);
    }

    auto* tools = new QToolBar(this);
    QAction* printAction = tools->addAction(PrintText, this, &ReportPreview::print);
    printAction->setObjectName(QStringLiteral("printAction"));
    printAction->setShortcut(QKeySequence::Print);
    // savePdf can throw through writePdf, so it is connected through ErrorBox::slot rather than
    // directly.
    QAction* saveAction = tools->addAction(SavePdfText, this, ErrorBox::slot(this, &ReportPreview::savePdf));
    saveAction->setObjectName(QStringLiteral("savePdfAction"));
    tools->addSeparator();
    tools->addAction(ZoomInText, this, [this] { m_view->setZoom(m_view->zoom() * ZoomFactor); })
        ->setShortcut(QKeySequence::ZoomIn);
    tools->addAction(ZoomOutText, this, [this] { m_view->setZoom(m_view->zoom() / ZoomFactor); })
        ->setShortcut(QKeySequence::ZoomOut);
    tools->addAction(FitWidthText, this, [this] { m_view->fitWidth(); });
    tools->addSeparator();
    tools->addWidget(m_pageNumber);
    tools->addSeparator();
    tools->addAction(CloseText, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_view);
    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreview::showPageNumber);
    showPageNumber(0);
    m_view->setFocus();
}

QSize ReportPreview::openingSize(const QSize& remembered, const QSize& available)
{
    // With nothing remembered, 900 by 1000 is wanted; where the screen's free area is 1366 by 728
    // the bound is 1350 by 680, and the window opens at 900 by 680.
    const QSize wanted = remembered.isValid() ? remembered : PreviewSize;
    return wanted.boundedTo(available - FrameAllowance);
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The opening zoom and scroll are set on the first show only; later shows keep the user's zoom
    // and place.
    if (!m_shownBefore) {
        m_shownBefore = true;
        m_view->showFirstPageFromTheRight();
    }
}

void ReportPreview::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Only a size the user gave: one made smaller for a small screen is not
    // kept for a larger one.
    if (windowState() == Qt::WindowNoState && size() != m_openingSize) {
        QSettings settings(SettingsOrganization, SettingsFile);
        settings.setValue(SizeSetting, size());
    }
}

void ReportPreview::showPageNumber(int page)
{
    m_pageNumber->setText(
        PageNumberText.arg(UserText::persianNumber(page + 1), UserText::persianNumber(int(m_pages.size()))));
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!PrintDialog::ask(printer, this, int(m_pages.size())))
        return;

    // The default range prints every page. The dialog numbers pages from 1, while the range counts
    // from 0.
    ReportPrintRange range;
    if (printer.printRange() == QPrinter::PageRange) {
        range.first = printer.fromPage() - 1;
        range.last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        range.first = range.last = m_view->currentPage();
    }
    // Where the print system cannot make copies itself, every copy is printed.
    range.copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    // Pages to print, for the progress box: pages 3 to 5 of ten in three copies give (4 - 2 + 1) ×
    // 3 = 9.
    const int total = (std::min(range.last, int(m_pages.size()) - 1) - std::max(range.first, 0) + 1) *
                      std::max(range.copies, 1);
    // A PDF file asked of the print dialog is written as «ذخیره PDF» writes it.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        ErrorBox::run([&] { writePdf(printer.outputFileName(), range, false); });
        return;
    }
    ProgressBox progress(this, PrintingText, total);
    BandReport::print(m_pages, printer, range,
                      [&progress](int printed) { return progress.advance(printed, printed); });
    // A cancel in the progress box stops BandReport::print and aborts the printer's job.
    if (progress.wasCanceled())
        printer.abort();
}

void ReportPreview::savePdf()
{
    const QString path = FileDialog::saveFile(this, SavePdfText, PdfFilter, PdfFileName);
    // Nothing is written when no path was chosen; a save writes every page once and never replaces
    // an existing file.
    if (!path.isEmpty())
        writePdf(path, {}, true);
}

void ReportPreview::writePdf(const QString& path, const ReportPrintRange& range, bool newFileOnly)
{
    // The whole file is built in memory before the path is opened, so a cairo failure throws from
    // printPdf with no file touched. NewOnly makes opening fail when the path exists; the print
    // dialog's file is opened without it and replaced.
    const QByteArray pdf = BandReport::printPdf(m_pages, range);
    QFile file(path);
    const QIODevice::OpenMode mode =
        newFileOnly ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::WriteOnly;
    // A failed open, a short write or a failed flush throws DatabaseError with the path in native
    // separators and Qt's error string.
    if (!file.open(mode) || file.write(pdf) != pdf.size() || !file.flush())
        throw DatabaseError(UserText::pick(QStringLiteral("Cannot write %1: %2"), CannotWriteText)
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
}
