#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class Dataset;
class PageCanvas;
class QPagedPaintDevice;
class QPainter;

// Which sides of a report text's box carry a frame line.
struct ReportFrame
{
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
};

// A text of a printed layout in a fixed box, measured in millimetres: a
// label whose caption is set by the layout or by the program, or a
// data-aware text that prints one field of its dataset's current row. Lines
// that do not fit the box's height are not printed.
class ReportLabel
{
public:
    QString name;
    QRectF box;
    QFont font;
    Qt::Alignment alignment = Qt::AlignRight;
    bool rightToLeft = true;
    ReportFrame frame;
    // Set for a data-aware text.
    Dataset* dataset = nullptr;
    QString dataField;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    // The caption, or the field's text in the dataset's current row.
    QString text() const;
    // Whether text would print whole on one line of this box, made a little
    // smaller if need be, rather than be broken or cut.
    bool printsWhole(const QString& text) const;

private:
    QString m_caption;
};

// A horizontal strip of a layout printed as a whole: the title band once at
// the top of the first page, the column header at the top of every page that
// holds rows, the detail band once for each row of the dataset.
struct ReportBand
{
    enum class Kind
    {
        Title,
        ColumnHeader,
        Detail
    };
    Kind kind;
    double height;
    QList<ReportLabel*> items;
};

// A text as it lands on a page: its box in millimetres from the sheet's
// top-left corner, the lines of it that fit the box and the font they print
// in, which is the layout's font or, for a one-line text a little too wide
// for its box, that font made smaller until the text fits.
struct PlacedText
{
    QString name;
    QRectF box;
    QStringList lines;
    QFont font;
    Qt::Alignment alignment;
    bool rightToLeft;
    ReportFrame frame;
    // Some line is wider than the room in the box, or there were more lines
    // than the box holds.
    bool overflows;
    // The room for the text: the box less an inner margin from frame lines.
    QRectF textRect() const;
};

// One built page, kept compact so that a list of thousands of pages fits in
// little memory: each text refers to the layout's text it came from, and the
// printed characters of the page share one buffer. A page is valid as long
// as the report that built it.
class ReportPage
{
public:
    QList<PlacedText> texts() const;
    int textCount() const { return int(m_items.size()); }
    // Bytes held by the page, for measuring.
    qsizetype memoryUsed() const;

private:
    friend class BandReport;
    struct Item
    {
        const ReportLabel* label;
        float x;
        float y;
        float pointSize;
        quint32 start;
        quint16 length;
        bool overflows;
    };
    std::vector<Item> m_items;
    QString m_text;
};

// Which of the built pages to print, counted from 0, and how often.
struct ReportPrintRange
{
    int first = 0;
    int last = std::numeric_limits<int>::max();
    int copies = 1;
};

// Base of the program's printed layouts: A4 portrait pages built from bands
// of labels and data-aware texts, and labels placed on the sheet itself.
// Building walks the dataset from its first row to its last and leaves it on
// the last row. The same built pages go to the preview, a printer or a PDF
// file.
class BandReport : public QObject
{
    Q_OBJECT

public:
    static constexpr double PageWidth = 210.0;
    static constexpr double PageHeight = 297.0;

    explicit BandReport(const QString& name, QObject* parent = nullptr);
    ~BandReport() override;

    // Called after every page with the pages and rows built so far; answers
    // whether to go on.
    using Progress = std::function<bool(int pages, int rows)>;

    // Builds every page; an empty list when progress answered to stop.
    QList<ReportPage> build(const Progress& progress = {});
    // Called after every printed page with the count so far; answers whether to go on.
    using PrintProgress = std::function<bool(int printed)>;

    // Prints the built pages on a device whose page is the whole A4 sheet. A
    // printer that cannot print near the paper's edge gets each page made as
    // much smaller as its printable area needs, so that no frame or name is cut.
    static void print(const QList<ReportPage>& pages, QPagedPaintDevice& device,
                      const ReportPrintRange& range = {}, const PrintProgress& progress = {});
    // Writes the built pages as a PDF file through Pango and cairo, whose text
    // layer holds the printed characters as stored; throws std::runtime_error
    // when cairo fails.
    static QByteArray printPdf(const QList<ReportPage>& pages, const ReportPrintRange& range = {},
                               const PrintProgress& progress = {});
    // Where a sheet's drawing goes on a printer that leaves `unprintable`
    // millimetres blank at each edge: scaled down to fit, and centred.
    static QTransform printableFit(const QMarginsF& unprintable, double unitsPerMillimetre);
    static void paintPage(QPainter& painter, const ReportPage& page, double unitsPerMillimetre);
    static void paintPage(PageCanvas& canvas, const ReportPage& page, double unitsPerMillimetre);

    // Builds the pages, shows them in a print preview window from which the
    // user prints, and returns when that window is closed.
    void Preview();

protected:
    void setMargins(double top, double bottom, double left, double right);
    void setDataSet(Dataset* dataset) { m_dataset = dataset; }
    ReportBand* addBand(ReportBand::Kind kind, double height);
    // A text in a band (positions from the band's corner) or, with no band,
    // on the sheet itself (positions from the sheet's corner).
    ReportLabel* addText(ReportBand* band, const QString& name, const QRectF& box, const QFont& font);

private:
    struct Builder;

    double m_top = 0;
    double m_bottom = 0;
    double m_left = 0;
    double m_right = 0;
    Dataset* m_dataset = nullptr;
    std::vector<std::unique_ptr<ReportLabel>> m_texts;
    std::vector<std::unique_ptr<ReportBand>> m_bands;
    QList<ReportLabel*> m_sheetTexts;
};
