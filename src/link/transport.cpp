/*
 * Stores request and reply bytes in fixed buffers, cutting them to fit, and computes the RTU
 * checksum that setRtuRequest appends.
 */
#include "link/transport.h"

#include <cstring>

namespace vdx {

void RawFrames::setRequest(std::span<const uint8_t> bytes) {
    requestLength = static_cast<uint8_t>(std::min<std::size_t>(bytes.size(), kMaxRequest));
    if (requestLength > 0)  // an empty span may have no data at all
        std::memcpy(request.data(), bytes.data(), requestLength);
}

void RawFrames::setReply(std::span<const uint8_t> bytes) {
    replyLength = static_cast<uint16_t>(std::min<std::size_t>(bytes.size(), kMaxReply));
    if (replyLength > 0)
        std::memcpy(reply.data(), bytes.data(), replyLength);
}

void RawFrames::setRtuRequest(const uint8_t* stationAndPdu, int length) {
    // Two bytes are held back for the checksum: 6 bytes in give a frame of 8.
    const int n = std::clamp(length, 0, kMaxRequest - 2);
    if (n > 0)
        std::memcpy(request.data(), stationAndPdu, static_cast<std::size_t>(n));
    const uint16_t crc = rtuCrc({request.data(), static_cast<std::size_t>(n)});
    request[static_cast<std::size_t>(n)] = static_cast<uint8_t>(crc & 0xFF);
    request[static_cast<std::size_t>(n) + 1] = static_cast<uint8_t>(crc >> 8);
    requestLength = static_cast<uint8_t>(n + 2);
}

// Bytes beyond the copied lengths keep their old content in the target, so only the lengths say
// what is valid.
void RawFrames::copyTo(RawFrames& into) const {
    into.setRequest(requestBytes());
    into.setReply(replyBytes());
}

uint16_t rtuCrc(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (const uint8_t b : bytes) {
        crc ^= b;
        // A set low bit is shifted out and the polynomial applied; otherwise the value is only
        // shifted.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

}  // namespace vdx
