/*
 * Builds a right-to-left dialog that shows the guide's HTML from the program's resources above a
 * single close button, sized to fit the screen; showOver() runs it modally over a window and
 * destroys it on return.
 */
#include "widgets/HelpGuide.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString GuideTitle = QStringLiteral("راهنما");
const QString CloseText = QStringLiteral("بستن");
const QString GuideFile = QStringLiteral(":/guide/guide-fa.html");

constexpr QSize GuideSize(640, 720);
// Room left on the screen for the window manager's frame and title bar.
constexpr QSize FrameAllowance(16, 48);

} // namespace

HelpGuide::HelpGuide(QWidget* parent) : QDialog(parent), m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpGuide"));
    setWindowTitle(GuideTitle);
    setLayoutDirection(Qt::RightToLeft);
    m_text->setObjectName(QStringLiteral("guideText"));
    // Clicked links leave the shown text as it is.
    m_text->setOpenLinks(false);
    QFile guide(GuideFile);
    // A missing resource leaves the text empty instead of failing.
    if (guide.open(QIODevice::ReadOnly))
        m_text->setHtml(QString::fromUtf8(guide.readAll()));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(CloseText);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    // With a 1366×768 screen whose available height is 728, the size becomes 640×680.
    if (const QScreen* shownOn = screen())
        resize(GuideSize.boundedTo(shownOn->availableGeometry().size() - FrameAllowance));
    m_text->setFocus();
}

void HelpGuide::showOver(QWidget* window)
{
    HelpGuide guide(window);
    guide.exec();
}
