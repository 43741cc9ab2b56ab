/*
 * Wraps a codec stream from the registry. open asks the registry for a stream between the two
 * formats, convert turns the whole blocks of each buffer into destination blocks in one call after
 * begin(), and close drops the stream.
 */
#include "audio/AcmLiveConverter.h"

#include "audio/CodecRegistry.h"

namespace audio {

TAcmLiveConverter::TAcmLiveConverter() : TAcmLiveConverter(CodecRegistry::standard()) {}
TAcmLiveConverter::TAcmLiveConverter(const CodecRegistry& registry) : m_registry(registry) {}
TAcmLiveConverter::~TAcmLiveConverter() = default;

bool TAcmLiveConverter::open(const WaveFormat& source, const WaveFormat& destination, bool) {
    // When no stream is found, m_stream is null, so isOpen is false, but both formats are still
    // recorded.
    m_stream = m_registry.open(source, destination);
    m_source = source;
    m_destination = destination;
    return isOpen();
}

bool TAcmLiveConverter::convert(std::span<const std::uint8_t> source, wire::Bytes& destination) {
    destination.clear();
    if (!m_stream)
        return false;
    // Example: 100 bytes with 32-byte source blocks converts 3 blocks, and the last 4 bytes are
    // ignored.
    const std::size_t blocks = source.size() / m_stream->sourceBlockBytes();
    if (blocks == 0)
        return false;
    destination.resize(blocks * m_stream->destinationBlockBytes());
    m_stream->begin();
    m_stream->convertBlocks(source.data(), blocks, destination.data());
    return true;
}

void TAcmLiveConverter::close() {
    m_stream.reset();
}

} // namespace audio
