#include "LumivastStreamingAppKit/platform/desktop/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lumivast::platform {

namespace {

const QString kUriListType = QStringLiteral("text/uri-list");
const QString kPlainTextType = QStringLiteral("text/plain");

// QMimeData keeps "text/uri-list" as QUrls, which lower-case the host and add a line break;
// this one hands out the address's own text under both types.
class AddressMimeData : public QMimeData {
public:
    explicit AddressMimeData(QString address) : m_address(std::move(address)) {}

    QStringList formats() const override { return {kUriListType, kPlainTextType}; }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (!hasFormat(mimeType))
            return {};
        if (type == QMetaType::fromType<QString>())
            return m_address;
        return m_address.toUtf8();
    }

private:
    QString m_address;
};

} // namespace

void writeAddressToPasteboard(const Url& url)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(new AddressMimeData(url.absoluteString()));
}

} // namespace lumivast::platform
