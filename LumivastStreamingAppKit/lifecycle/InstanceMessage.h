#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace lumivast {

// What a start of the program asks of the instance already running.
struct InstanceRequest {
    enum class Kind : quint8 {
        reopen = 1,      // show the windows again
        openUrls = 2,    // the URLs opened with the program; at least one
        droppedText = 3, // the text handed to the "droppedText" service
    };

    Kind kind = Kind::reopen;
    QList<platform::Url> urls;
    QString text;

    static InstanceRequest reopen() { return {}; }
    static InstanceRequest openUrls(QList<platform::Url> urls) { return {Kind::openUrls, std::move(urls), {}}; }
    static InstanceRequest droppedText(QString text) { return {Kind::droppedText, {}, std::move(text)}; }

    bool operator==(const InstanceRequest&) const = default;
};

// How a request travels over the instance socket. A message is a frame:
//   length  4 bytes, big-endian: the size of the body, at most maximumBodySize
//   body    kind (1 byte), then its fields, each a 4-byte big-endian length and that many bytes
//           of UTF-8: none for reopen, one per URL for openUrls, the text for droppedText.
// A body with an unknown kind, a field count its kind does not take, a field running past the
// body, bytes after the last field, text that is no UTF-8 or a URL field that is no URL is
// malformed.
namespace InstanceMessage {

inline constexpr qsizetype maximumBodySize = 1 << 20;
// The byte the receiver sends back for every request it takes.
inline constexpr char acknowledgement = 0x06;

// The frame of a request; empty when its body would be larger than maximumBodySize or an
// openUrls request has no URL.
QByteArray encode(const InstanceRequest& request);
std::optional<InstanceRequest> decodeBody(QByteArrayView body);

// Cuts a byte stream into requests. Once it has met a malformed or oversized frame it stays
// there: the stream cannot be trusted past it.
class Reader {
public:
    enum class Status { needMore, request, malformed, oversized };

    void append(QByteArrayView bytes) { m_buffer.append(bytes); }
    // The next request in `request` when the status is `request`. An oversized frame is told as
    // soon as its length arrives, before its body.
    Status next(InstanceRequest& request);

private:
    QByteArray m_buffer;
    std::optional<Status> m_failure;
};

} // namespace InstanceMessage

} // namespace lumivast
