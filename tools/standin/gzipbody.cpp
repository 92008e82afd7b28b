/*
 * Compresses a body into one gzip stream, optionally followed by a run of blanks, through a small
 * wrapper around a zlib deflate stream. gzipBody feeds the body, then the blanks a block at a
 * time, then an empty final feed that finishes the stream; any failed step returns an empty array.
 * All compressed output gathers in memory, so only the compressed size is held.
 */
#include "gzipbody.h"

#include <zlib.h>

namespace {

// Blanks go to the compressor in blocks of this size.
constexpr int kPaddingBlockBytes = 1024 * 1024;
// deflateInit2's window bits plus 16: a gzip header and trailer.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

// Owns one z_stream for its lifetime; deflateEnd runs only when initialisation succeeded, and
// copying is deleted so the stream is ended once.
class Deflater
{
public:
    Deflater() { m_ready = deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                                        Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool isReady() const { return m_ready; }

    // Feeds bytes (or, with finish, ends the stream); false on a failure.
    bool feed(const char *data, int size, bool finish)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = uInt(size);
        char out[64 * 1024];
        int result = Z_OK;
        do {
            m_stream.next_out = reinterpret_cast<Bytef *>(out);
            m_stream.avail_out = sizeof out;
            result = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                return false;
            m_output.append(out, int(sizeof out - m_stream.avail_out));
        } while (m_stream.avail_out == 0 || (finish && result != Z_STREAM_END));
        // Success means every input byte was taken by the compressor.
        return m_stream.avail_in == 0;
    }

    QByteArray output() const { return m_output; }

private:
    z_stream m_stream{};
    bool m_ready = false;
    QByteArray m_output;
};

} // namespace

QByteArray gzipBody(const QByteArray &body, qint64 paddingBlanks)
{
    Deflater deflater;
    if (!deflater.isReady() || !deflater.feed(body.constData(), body.size(), false))
        return QByteArray();
    // Sized to the smaller of the padding and one block: 2.5 MiB of padding gives a 1 MiB block
    // fed as 1 MiB, 1 MiB, then 0.5 MiB; zero padding gives an empty block and the loop never
    // runs.
    const QByteArray blanks(int(qMin<qint64>(paddingBlanks, kPaddingBlockBytes)), ' ');
    for (qint64 left = paddingBlanks; left > 0; left -= blanks.size()) {
        if (!deflater.feed(blanks.constData(), int(qMin<qint64>(left, blanks.size())), false))
            return QByteArray();
    }
    if (!deflater.feed(nullptr, 0, true))
        return QByteArray();
    return deflater.output();
}
