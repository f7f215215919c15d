// -lh5- encoding: the mirror of the engine's decoder. Code lengths are
// limited to 16 bits by halving the frequencies until the tree fits; codes
// are assigned canonically, shorter codes first and symbols in order within a
// length, which is how the decoder builds its tables.
#include "testsupport/lz2kencoder.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace testsupport {

namespace {

// Bytes become tokens, literals or back copies, and tokens become Huffman-coded blocks in one bit
// stream. Lz2kEncodePayload searches its input for earlier copies through hash chains and hands
// the tokens to Lz2kEncodeTokens, which cuts them into runs for WriteHuffmanBlock. That counts
// symbols, derives lengths and then codes from the counts, and writes the tables ahead of the
// tokens. One BitWriter passes through the blocks, so a block can begin in the middle of a byte
// and only the end is padded.
constexpr int kNC = 510, kNP = 14, kNT = 19;
constexpr int kWindow = 8192;
constexpr int kMaxMatch = 256, kMinMatch = 3;

// Bits go out most significant first, and a byte reaches out once it holds eight of them. Put(5,
// 3) appends 1, 0, 1; a width of 0 appends nothing.
struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    void Put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++bits == 8) {
                out.push_back((uint8_t)acc);
                acc = 0;
                bits = 0;
            }
        }
    }
    void Flush() {
        while (bits) Put(0, 1);
    }
};

// Gives each used symbol its depth in a Huffman tree and each unused one 0. With fewer than two
// used symbols all lengths are 0, so the caller tests IsSingle and writes the symbol itself
// instead.
std::vector<int> Lengths(const std::vector<uint32_t>& freq) {
    int n = (int)freq.size();
    std::vector<uint32_t> f = freq;
    for (;;) {
        std::vector<int> len(n, 0);
        std::vector<int> used;
        for (int i = 0; i < n; ++i)
            if (f[i]) used.push_back(i);
        if (used.size() < 2) {
            for (int i : used) len[i] = 0;
            return len;
        }
        // Nodes: leaves 0..n-1, internal from n.
        std::vector<int> parent(2 * n, -1);
        using Item = std::pair<uint64_t, int>;
        // Equal weights leave the queue in order of node number, so the same counts give the same
        // lengths on each run.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
        for (int i : used) q.push({f[i], i});
        int next = n;
        while (q.size() > 1) {
            Item a = q.top();
            q.pop();
            Item b = q.top();
            q.pop();
            parent[a.second] = next;
            parent[b.second] = next;
            q.push({a.first + b.first, next++});
        }
        int maxLen = 0;
        for (int i : used) {
            int d = 0;
            for (int p = i; parent[p] >= 0; p = parent[p]) ++d;
            len[i] = d;
            maxLen = std::max(maxLen, d);
        }
        if (maxLen <= 16) return len;
        // Rounding up keeps a used symbol at 1 or more, so halving flattens the tree without
        // dropping a symbol.
        for (uint32_t& x : f)
            if (x) x = (x + 1) / 2;
    }
}

std::vector<uint32_t> Codes(const std::vector<int>& len) {
    uint32_t count[17] = {}, start[18] = {};
    for (int l : len) count[l]++;
    count[0] = 0;
    // start holds the first code of each length, left-aligned in 16 bits. Lengths 1, 2, 2 give
    // start[1] = 0 and start[2] = 0x8000, hence the codes 0, 10 and 11. The last pass writes
    // start[17], so the array needs 18 places.
    for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    std::vector<uint32_t> code(len.size(), 0);
    for (size_t s = 0; s < len.size(); ++s) {
        int l = len[s];
        if (!l) continue;
        code[s] = start[l] >> (16 - l);
        start[l] += 1u << (16 - l);
    }
    return code;
}

int Single(const std::vector<uint32_t>& freq) {
    int found = -1;
    for (size_t i = 0; i < freq.size(); ++i)
        if (freq[i]) {
            if (found >= 0) return -1;
            found = (int)i;
        }
    return found < 0 ? 0 : found;
}

bool IsSingle(const std::vector<uint32_t>& freq) {
    int used = 0;
    for (uint32_t f : freq) used += f != 0;
    return used <= 1;
}

void WritePtLen(BitWriter& w, const std::vector<int>& len, int nbit, int special) {
    int n = (int)len.size();
    while (n > 0 && len[n - 1] == 0) --n;
    w.Put(n, nbit);
    int i = 0;
    while (i < n) {
        int k = len[i++];
        if (k <= 6) {
            w.Put(k, 3);
        } else {
            // A length of 7 or more is 7 in three bits, a 1 for each step above 7, and a closing
            // 0: 9 becomes 111 11 0.
            w.Put(7, 3);
            for (int j = 7; j < k; ++j) w.Put(1, 1);
            w.Put(0, 1);
        }
        // Once the first `special` lengths are out, two bits tell how many zero lengths follow and
        // are skipped. -1 never matches and turns this off.
        if (i == special) {
            int z = 0;
            while (i + z < n && z < 3 && len[i + z] == 0) ++z;
            w.Put(z, 2);
            i += z;
        }
    }
}

using Token = Lz2kToken;

int PosCode(uint32_t dist) {
    int p = 0;
    while (dist >> p) ++p;
    return p;  // 0 for 0, else bit length
}

// One Huffman block: its count of codes, its three code sets, its codes.
void WriteHuffmanBlock(BitWriter& w, const std::vector<Token>& tokens) {
    // Both tables are indexed straight from the tokens, so c must be below 510 and dist below
    // 8192: a dist of 8191 has position code 13, the last place in pf.
    std::vector<uint32_t> cf(kNC, 0), pf(kNP, 0);
    for (const Token& t : tokens) {
        cf[t.c]++;
        if (t.c >= 256) pf[PosCode(t.dist)]++;
    }
    std::vector<int> cl = Lengths(cf), pl = Lengths(pf);
    bool cSingle = IsSingle(cf), pSingle = IsSingle(pf);

    // The code lengths of c go through the pre-tree.
    std::vector<int> tsyms;
    std::vector<int> textra;
    if (!cSingle) {
        int cn = kNC;
        while (cn > 0 && cl[cn - 1] == 0) --cn;
        for (int i = 0; i < cn;) {
            if (cl[i] == 0) {
                int k = 0;
                while (i + k < cn && cl[i + k] == 0) ++k;
                i += k;
                while (k > 0) {
                    if (k <= 2) {
                        tsyms.push_back(0);
                        textra.push_back(0);
                        --k;
                    } else if (k <= 18) {
                        tsyms.push_back(1);
                        textra.push_back(k - 3);
                        k = 0;
                    } else if (k == 19) {
                        // 19 zeros are one too many for symbol 1 and one too few for symbol 2, so
                        // they go as a single zero and a run of 18.
                        tsyms.push_back(0);
                        textra.push_back(0);
                        tsyms.push_back(1);
                        textra.push_back(15);
                        k = 0;
                    } else {
                        int run = std::min(k, 20 + 511);
                        tsyms.push_back(2);
                        textra.push_back(run - 20);
                        k -= run;
                    }
                }
            } else {
                // Symbols 0 to 2 stand for zero runs, so lengths 1 to 16 move up to 3 to 18.
                tsyms.push_back(cl[i] + 2);
                textra.push_back(0);
                ++i;
            }
        }
    }
    std::vector<uint32_t> tf(kNT, 0);
    for (int s : tsyms) tf[s]++;
    std::vector<int> tl = Lengths(tf);
    bool tSingle = IsSingle(tf);
    std::vector<uint32_t> cc = Codes(cl), pc = Codes(pl), tc = Codes(tl);

    w.Put((uint32_t)tokens.size(), 16);
    if (tSingle) {
        // A count of 0 and then the symbol describes a set of one, whose codes take no bits below.
        // If c itself has one symbol, tsyms is empty and both fields are 0.
        w.Put(0, 5);
        w.Put(Single(tf), 5);
    } else {
        WritePtLen(w, tl, 5, 3);
    }
    if (cSingle) {
        w.Put(0, 9);
        w.Put(Single(cf), 9);
    } else {
        int cn = kNC;
        while (cn > 0 && cl[cn - 1] == 0) --cn;
        w.Put(cn, 9);
        for (size_t k = 0; k < tsyms.size(); ++k) {
            int s = tsyms[k];
            if (!tSingle) w.Put(tc[s], tl[s]);
            if (s == 1) w.Put(textra[k], 4);
            else if (s == 2) w.Put(textra[k], 9);
        }
    }
    if (pSingle) {
        w.Put(0, 4);
        w.Put(Single(pf), 4);
    } else {
        WritePtLen(w, pl, 4, -1);
    }
    for (const Token& t : tokens) {
        if (!cSingle) w.Put(cc[t.c], cl[t.c]);
        if (t.c >= 256) {
            int p = PosCode(t.dist);
            if (!pSingle) w.Put(pc[p], pl[p]);
            // The position code implies the top bit, so only the bits under it follow: dist 5000
            // has code 13 and sends 5000 - 4096 = 904 in 12 bits.
            if (p > 1) w.Put(t.dist - (1u << (p - 1)), p - 1);
        }
    }
}

}  // namespace

Bytes Lz2kEncodePayload(const Bytes& data) {
    const size_t n = data.size();
    if (n == 0) return Bytes();
    std::vector<Token> tokens;
    // head has the latest position for each hash and prev links it to older ones; -1 ends a chain.
    std::vector<int> head(1 << 15, -1), prev(n, -1);
    auto hash = [&](size_t i) { return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & 0x7FFF; };
    auto insert = [&](size_t i) {
        if (i + 2 >= n) return;
        int h = hash(i);
        prev[i] = head[h];
        head[h] = (int)i;
    };
    for (size_t i = 0; i < n;) {
        int bestLen = 0, bestDist = 0;
        if (i + 2 < n) {
            int chain = 0;
            for (int j = head[hash(i)]; j >= 0 && chain < 128; j = prev[j], ++chain) {
                int back = (int)i - j;
                // Chains run from near to far, so everything after this entry is out of the window
                // too.
                if (back > kWindow) break;
                int max = (int)std::min<size_t>(kMaxMatch, n - i);
                // The source may run into the bytes being matched: ten equal bytes become one
                // literal and a copy of 9 with dist 0.
                int l = 0;
                while (l < max && data[j + l] == data[i + l]) ++l;
                if (l > bestLen) {
                    bestLen = l;
                    bestDist = back - 1;
                    if (l == max) break;
                }
            }
        }
        if (bestLen >= kMinMatch) {
            tokens.push_back({(uint16_t)(bestLen + 253), (uint16_t)bestDist});
            // Positions inside the copy are entered too, so later matches can start there.
            for (int k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            tokens.push_back({data[i], 0});
            insert(i);
            ++i;
        }
    }
    Bytes out = Lz2kEncodeTokens(tokens);
    // A coded payload of exactly n bytes would be taken for stored data, so equality also returns
    // the data.
    if (out.size() >= n) return data;  // stored
    return out;
}

Bytes Lz2kEncodeTokens(const std::vector<Lz2kToken>& tokens, size_t codesPerBlock) {
    BitWriter w;
    if (codesPerBlock == 0 || codesPerBlock > 0xFFFF) codesPerBlock = 0xFFFF;
    for (size_t at = 0; at < tokens.size(); at += codesPerBlock) {
        const size_t end = std::min(tokens.size(), at + codesPerBlock);
        WriteHuffmanBlock(w, std::vector<Token>(tokens.begin() + at, tokens.begin() + end));
    }
    w.Flush();
    return w.out;
}

// Each part is encoded from its own copy, so no match reaches into an earlier block. blockSize
// must not be 0, or the loop would not advance; empty data gives no blocks.
std::vector<Bytes> Lz2kEncodeBlocks(const Bytes& data, size_t blockSize) {
    std::vector<Bytes> blocks;
    for (size_t at = 0; at < data.size(); at += blockSize) {
        Bytes part(data.begin() + at, data.begin() + std::min(data.size(), at + blockSize));
        blocks.push_back(Lz2kBlock((uint32_t)part.size(), Lz2kEncodePayload(part)));
    }
    return blocks;
}

}  // namespace testsupport
