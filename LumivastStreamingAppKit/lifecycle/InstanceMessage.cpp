/*
 * Turns requests into length-prefixed frames and a received byte stream back into requests.
 * encode() builds the body first and puts its size in front. Reader::next() waits until its buffer
 * holds a whole frame, then hands the body to decodeBody(), which has the fields checked before it
 * looks at the kind. Both directions keep to maximumBodySize.
 */
#include "LumivastStreamingAppKit/lifecycle/InstanceMessage.h"

#include <QStringDecoder>
#include <QtEndian>

namespace lumivast::InstanceMessage {

namespace {

constexpr qsizetype lengthSize = 4;

void appendLength(QByteArray& bytes, qsizetype length)
{
    char field[lengthSize];
    qToBigEndian<quint32>(quint32(length), field);
    bytes.append(field, lengthSize);
}

quint32 readLength(QByteArrayView bytes)
{
    return qFromBigEndian<quint32>(bytes.data());
}

void appendField(QByteArray& body, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    appendLength(body, utf8.size());
    body.append(utf8);
}

std::optional<QList<QString>> readFields(QByteArrayView bytes)
{
    QList<QString> fields;
    // Each round takes one field off the front of the view. The bytes 00 00 00 02 68 69 give the
    // field "hi" and leave an empty view, which ends the loop; a view that is empty from the start
    // gives an empty list, not a failure.
    while (!bytes.isEmpty()) {
        if (bytes.size() < lengthSize)
            return std::nullopt;
        const quint32 length = readLength(bytes);
        bytes = bytes.sliced(lengthSize);
        if (length > quint64(bytes.size()))
            return std::nullopt;
        // Stateless makes a character cut off at the field's end an error instead of keeping it
        // for more input. The conversion to QString does the decoding, so hasError() must come
        // after it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes.first(length));
        if (decoder.hasError())
            return std::nullopt;
        fields.append(std::move(text));
        bytes = bytes.sliced(length);
    }
    return fields;
}

} // namespace

QByteArray encode(const InstanceRequest& request)
{
    QByteArray body(1, char(request.kind));
    switch (request.kind) {
    case InstanceRequest::Kind::reopen:
        break;
    case InstanceRequest::Kind::openUrls:
        if (request.urls.isEmpty())
            return {};
        for (const platform::Url& url : request.urls)
            appendField(body, url.absoluteString());
        break;
    case InstanceRequest::Kind::droppedText:
        appendField(body, request.text);
        break;
    }
    // Checked before the size is narrowed to the 32 bits of the length field.
    if (body.size() > maximumBodySize)
        return {};
    QByteArray frame;
    appendLength(frame, body.size());
    return frame + body;
}

std::optional<InstanceRequest> decodeBody(QByteArrayView body)
{
    if (body.isEmpty())
        return std::nullopt;
    const std::optional<QList<QString>> fields = readFields(body.sliced(1));
    if (!fields)
        return std::nullopt;
    switch (quint8(body.front())) {
    case quint8(InstanceRequest::Kind::reopen):
        if (!fields->isEmpty())
            return std::nullopt;
        return InstanceRequest::reopen();
    case quint8(InstanceRequest::Kind::openUrls): {
        if (fields->isEmpty())
            return std::nullopt;
        QList<platform::Url> urls;
        for (const QString& field : *fields) {
            std::optional<platform::Url> url = platform::Url::fromString(field);
            if (!url)
                return std::nullopt;
            urls.append(std::move(*url));
        }
        return InstanceRequest::openUrls(std::move(urls));
    }
    case quint8(InstanceRequest::Kind::droppedText):
        if (fields->size() != 1)
            return std::nullopt;
        return InstanceRequest::droppedText(fields->front());
    default:
        return std::nullopt;
    }
}

Reader::Status Reader::next(InstanceRequest& request)
{
    if (m_failure)
        return *m_failure;
    if (m_buffer.size() < lengthSize)
        return Status::needMore;
    const quint32 length = readLength(m_buffer);
    if (length > quint64(maximumBodySize)) {
        m_buffer.clear();
        return *(m_failure = Status::oversized);
    }
    // A reopen frame is 00 00 00 01 01: with four bytes buffered the body is still awaited, with
    // the fifth it is decoded.
    if (m_buffer.size() < lengthSize + qsizetype(length))
        return Status::needMore;
    std::optional<InstanceRequest> decoded = decodeBody(QByteArrayView(m_buffer).sliced(lengthSize, length));
    // Decoding comes first because its view points into this buffer. Bytes after the frame stay
    // for the next call.
    m_buffer.remove(0, lengthSize + length);
    if (!decoded) {
        m_buffer.clear();
        return *(m_failure = Status::malformed);
    }
    request = std::move(*decoded);
    return Status::request;
}

} // namespace lumivast::InstanceMessage
