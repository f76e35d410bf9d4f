/*
 * Checks the byte format that carries requests between program instances. A frame is a four-byte
 * big-endian length and a body; the body is one kind byte followed by fields, each with its own
 * four-byte length. The helpers build frames by hand, so the tests can feed the reader bodies that
 * no valid request has. A reader is filled with append and drained with next, and once it has
 * reported a malformed or oversized frame it keeps giving that answer.
 */
#include "LumivastStreamingAppKit/lifecycle/InstanceMessage.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace lumivast;
using platform::Url;
using Status = InstanceMessage::Reader::Status;

namespace {

// The highest byte comes first: 10 becomes 00 00 00 0a.
QByteArray lengthField(quint32 length)
{
    QByteArray field(4, '\0');
    qToBigEndian<quint32>(length, field.data());
    return field;
}

// The length counts UTF-8 bytes and not characters, so "café" is announced as 5.
QByteArray textField(const QByteArray& utf8)
{
    return lengthField(quint32(utf8.size())) + utf8;
}

QByteArray frame(const QByteArray& body)
{
    return lengthField(quint32(body.size())) + body;
}

// The text must parse as a URL, because the result is dereferenced unchecked.
Url url(const char* text)
{
    return *Url::fromString(QString::fromUtf8(text));
}

} // namespace

TEST(InstanceMessage, everyKindOfRequestComesBackAsSentEvenInPieces)
{
    // The last request is a dropped text that is empty. It has to arrive as a request with an
    // empty field, not vanish.
    const QList<InstanceRequest> requests{
        InstanceRequest::reopen(),
        InstanceRequest::openUrls({url("https://a.example/x?q=1"), url("file:///home/u/My%20Movie.mkv"),
                                   url("lumivastStreaming://NETFLIX_URL")}),
        InstanceRequest::droppedText(QString::fromUtf8("caf\xc3\xa9 \xe2\x86\x92 https://a.example/\n")),
        InstanceRequest::droppedText(QString()),
    };
    QByteArray stream;
    for (const InstanceRequest& request : requests)
        stream += InstanceMessage::encode(request);

    // A byte at a time: the reader waits for whole frames.
    InstanceMessage::Reader reader;
    QList<InstanceRequest> received;
    for (const char byte : stream) {
        // The view points at a loop variable that is gone on the next turn, so the reader must
        // keep its own copy of the byte.
        reader.append(QByteArrayView(&byte, 1));
        InstanceRequest request;
        while (reader.next(request) == Status::request)
            received.append(request);
    }
    EXPECT_EQ(received, requests);
}

TEST(InstanceMessage, malformedBodiesAreRefused)
{
    // In UTF-8 the byte e9 opens a three-byte sequence, and here nothing follows it.
    const QByteArray latinOne("caf\xe9");
    // Kind 1 takes no field, kind 2 at least one URL and kind 3 exactly one text. The frame around
    // each body has the right length, so the fault lies in the body alone: one field, for
    // instance, announces 10 bytes and holds 5.
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"empty body", QByteArray()},
        {"unknown kind", QByteArray(1, '\x09')},
        {"kind zero", QByteArray(1, '\0')},
        {"reopen with a field", '\x01' + textField("x")},
        {"URLs without any", QByteArray(1, '\x02')},
        {"a URL field that is no URL", '\x02' + textField("https://a.example/") + textField("not a url")},
        {"text without its field", QByteArray(1, '\x03')},
        {"text with two fields", '\x03' + textField("a") + textField("b")},
        {"a field longer than the body", '\x03' + lengthField(10) + "short"},
        {"a cut length", '\x03' + QByteArray("\0\0", 2)},
        {"bytes after the fields", '\x01' + QByteArray("junk")},
        {"text that is no UTF-8", '\x03' + textField(latinOne)},
        {"a cut UTF-8 sequence", '\x03' + textField("\xe2\x86")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(InstanceMessage::decodeBody(c.body));

        InstanceMessage::Reader reader;
        // A good frame follows in the same bytes, so a reader that skipped the bad one would
        // return reopen on the second call.
        reader.append(frame(c.body) + InstanceMessage::encode(InstanceRequest::reopen()));
        InstanceRequest request;
        EXPECT_EQ(reader.next(request), Status::malformed);
        // Nothing after a bad frame is trusted.
        EXPECT_EQ(reader.next(request), Status::malformed);
    }
}

TEST(InstanceMessage, anOversizedFrameIsToldByItsLengthAlone)
{
    InstanceMessage::Reader reader;
    InstanceRequest request;
    // Three of the four length bytes are not enough to judge the size.
    reader.append(lengthField(quint32(InstanceMessage::maximumBodySize)).first(3));
    EXPECT_EQ(reader.next(request), Status::needMore);

    InstanceMessage::Reader largest;
    largest.append(lengthField(quint32(InstanceMessage::maximumBodySize)));
    EXPECT_EQ(largest.next(request), Status::needMore);

    InstanceMessage::Reader tooLarge;
    tooLarge.append(lengthField(quint32(InstanceMessage::maximumBodySize + 1)));
    EXPECT_EQ(tooLarge.next(request), Status::oversized);
    tooLarge.append(InstanceMessage::encode(InstanceRequest::reopen()));
    EXPECT_EQ(tooLarge.next(request), Status::oversized);

    InstanceMessage::Reader huge;
    // The largest length catches arithmetic that wraps: with the four header bytes added, it would
    // be 3 in 32 bits.
    huge.append(lengthField(0xFFFFFFFFu));
    EXPECT_EQ(huge.next(request), Status::oversized);
}

TEST(InstanceMessage, whatCannotBeSentEncodesToNothing)
{
    // Matches the decoder, which refuses a URL body without any URL.
    EXPECT_TRUE(InstanceMessage::encode(InstanceRequest::openUrls({})).isEmpty());
    const QString tooLong(InstanceMessage::maximumBodySize, QLatin1Char('a'));
    EXPECT_TRUE(InstanceMessage::encode(InstanceRequest::droppedText(tooLong)).isEmpty());
    // The largest text that fits: kind and length field take five bytes.
    const QString largest(InstanceMessage::maximumBodySize - 5, QLatin1Char('a'));
    EXPECT_FALSE(InstanceMessage::encode(InstanceRequest::droppedText(largest)).isEmpty());
}
