#include "LumivastStreamingAppKit/playback/PIPWindow.h"

#include "LumivastStreamingAppKit/playback/PIPService.h"

#include <QPalette>
#include <QVBoxLayout>

namespace lumivast {

PIPWindow::PIPWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setMinimumSize(minimumWindowSize);
    // Qt leaves tool windows out of the count that quits the program with its last window; the
    // content lives on here after its main window closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void PIPWindow::setContentView(QWidget* content)
{
    if (content == m_contentView)
        return;
    takeContentView();
    if (!content)
        return;
    // A widget that was laid out has its size; one never shown yet has only its hint.
    const QSize size = content->testAttribute(Qt::WA_Resized) || !content->sizeHint().isValid() ? content->size()
                                                                                                  : content->sizeHint();
    m_contentView = content;
    layout()->addWidget(content);
    content->show();
    resize(size);
}

QWidget* PIPWindow::takeContentView()
{
    QWidget* content = m_contentView;
    m_contentView = nullptr;
    // Content that moved to another window meanwhile is left where it is.
    if (!content || content->parentWidget() != this)
        return content;
    layout()->removeWidget(content);
    content->hide();
    content->setParent(nullptr);
    return content;
}

} // namespace lumivast
