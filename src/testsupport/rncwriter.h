#pragma once
// RNC method-2 streams for tests, written the way the unpacker reads them.
#include <cstdint>
#include <string>

#include "testsupport/pakwriter.h"

namespace testsupport {

// Builds a method-2 stream the way the unpacker consumes it: a control byte
// is taken from the stream whenever the previous one is used up, between the
// raw bytes.
struct RncWriter {
    Bytes out;
    size_t control = 0;
    int used = 8;
    void Bit(int b) {
        if (used == 8) {
            control = out.size();
            out.push_back(0);
            used = 0;
        }
        if (b) out[control] |= (uint8_t)(0x80 >> used);
        ++used;
    }
    void Bits(const char* s) {
        for (; *s; ++s) Bit(*s == '1');
    }
    void Raw(uint8_t v) { out.push_back(v); }
    Bytes File(uint32_t unpacked) const {
        Bytes f = {'R', 'N', 'C', 2};
        for (uint32_t v : {unpacked, (uint32_t)out.size()})
            for (int i = 3; i >= 0; --i) f.push_back((uint8_t)(v >> (8 * i)));
        f.resize(18, 0);
        f.insert(f.end(), out.begin(), out.end());
        return f;
    }
};

// "ABC", a 3-byte copy of it, a run of 12 raw bytes, a 2-byte copy, a long
// copy of 10 bytes, the end.
inline Bytes SampleStream(std::string* plain) {
    RncWriter w;
    w.Bits("00");  // flag bits
    for (char c : std::string("ABC")) {
        w.Bit(0);
        w.Raw((uint8_t)c);
    }
    w.Bits("1110");  // length 3
    w.Bit(0);        // offset below 256
    w.Raw(2);        // distance 3
    w.Bits("10111");
    w.Bits("0000");  // (0 + 3) * 4 raw bytes
    for (int i = 0; i < 12; ++i) w.Raw((uint8_t)('a' + i));
    w.Bits("110");  // length 2, one offset byte
    w.Raw(0);
    w.Bits("1111");
    w.Raw(2);       // length 2 + 8
    w.Bit(0);
    w.Raw(0);       // distance 1
    w.Bits("1111");
    w.Raw(0);       // no length: end of the data
    w.Bit(0);
    *plain = "ABCABCabcdefghijklll" + std::string(10, 'l');
    return w.File((uint32_t)plain->size());
}

}  // namespace testsupport
