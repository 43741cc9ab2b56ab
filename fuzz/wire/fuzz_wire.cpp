// Every record reader of the wire library over arbitrary bytes: each either reads or throws WireError.

#include "wire/MessageHeader.h"
#include "wire/Text.h"
#include "wire/TextRecord.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // Each reader gets a fresh ByteReader over the whole input, so all of them start at offset 0;
    // only WireError is caught.
    auto attempt = [&](auto&& read) {
        try {
            wire::ByteReader r(bytes);
            read(r);
        } catch (const wire::WireError&) {
        }
    };
    attempt([](wire::ByteReader& r) { wire::MessageHeader::read(r); });
    attempt([](wire::ByteReader& r) {
        // Records are read until the input is used up; a cut-off last record throws and ends the
        // loop.
        while (!r.atEnd())
            wire::TextRecord::read(r).utf16();
    });
    attempt([](wire::ByteReader& r) { wire::FixedText::read(r, 50); });
    attempt([](wire::ByteReader& r) { wire::CountedText::read(r); });
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // These conversions run outside attempt, so any exception they throw ends the run.
    wire::utf8ToUtf16(text);
    wire::utf8ToCp1252(text);
    return 0;
}
