/*
 * Turns a mail URL into a readable message and shows it in a modeless box. The text is built
 * first, and an empty one means no box is created; the box then works on its own through its
 * button connections.
 */
#include "LumivastStreamingAppKit/widgets/MailFallbackAlert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lumivast {

namespace {

// A "mailto:" URL's address: its path, decoded (no host, no query).
QString mailAddress(const platform::Url& mail)
{
    if (mail.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return {};
    return mail.path().trimmed();
}

} // namespace

QString mailFallbackText(const platform::Url& mail)
{
    const QString address = mailAddress(mail);
    if (address.isEmpty())
        return {};
    const QString subject = mail.queryItemValue(QStringLiteral("subject")).value_or(QString()).trimmed();
    QString text = QStringLiteral("No mail program on this computer can write this mail. Write to %1").arg(address);
    // arg() fills this piece before it is appended, so a "%1" inside the address is not mistaken
    // for the placeholder.
    if (!subject.isEmpty())
        text += QStringLiteral(" with the subject \u201C%1\u201D").arg(subject);
    return text + u'.';
}

QMessageBox* showMailFallbackAlert(QWidget* window, const platform::Url& mail)
{
    const QString text = mailFallbackText(mail);
    if (text.isEmpty())
        return nullptr;
    auto* box = new QMessageBox(window);
    box->setObjectName(QStringLiteral("mailFallbackAlert"));
    // The returned pointer dangles once the box has closed; a caller that keeps it needs a
    // QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(QStringLiteral("No Mail Program"));
    // The address and subject come from the package's settings: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box->addButton(QStringLiteral("Copy Address"), QMessageBox::ActionRole);
    // The address is captured by value because the click comes after this function has returned,
    // when the URL may be gone.
    QObject::connect(copy, &QPushButton::clicked, box,
                     [address = mailAddress(mail)] { QGuiApplication::clipboard()->setText(address); });
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    // Neither button has a reject role, so Qt would find no escape button by itself and Escape
    // would not close the box.
    box->setEscapeButton(ok);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

} // namespace lumivast
