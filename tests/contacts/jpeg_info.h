/*
 * Reads a JPEG's headers through libjpeg and reports the scan mode, the entropy coding, the
 * component count, the precision, the size, the colour space and the first two quantization
 * tables, without decoding any pixels. CzytajJpeg is the entry point. It calls readInfo, which
 * routes libjpeg's fatal errors through a longjmp back to a cleanup branch, so a broken file gives
 * ok == false instead of taking libjpeg's default exit path. The other helpers work on the raw
 * bytes: one builds a quality-scaled standard table to compare against the stored tables, one
 * finds the first frame marker, and one rewrites the frame header's declared size.
 */
#pragma once
// What libjpeg itself reads from a JPEG file's headers, for checking how a
// photo was stored.
#include <array>
#include <csetjmp>
#include <cstring>
#include <string>

extern "C" {
#include <jpeglib.h>
}

namespace okno {

struct JpegInfo {
    bool ok = false;
    // These default to true and are only overwritten after a successful header read, so a failed
    // read never reports a baseline Huffman file.
    bool progressive = true;
    bool arithmetic = true;
    int components = 0, precision = 0, width = 0, height = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool hasQuant[2] = {false, false};
    std::array<unsigned, 64> quant[2]{}; // natural order
};

namespace detail {
// pub must stay the first member: libjpeg only holds a jpeg_error_mgr pointer, and fail casts that
// pointer back to Err to reach the jump buffer.
struct Err {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// Replaces libjpeg's error_exit, which must not return, with a jump to the setjmp branch in
// readInfo.
inline void fail(j_common_ptr c) { std::longjmp(reinterpret_cast<Err*>(c->err)->jump, 1); }
inline void readInfo(const std::string& data, JpegInfo* out) {
    jpeg_decompress_struct cinfo;
    // Zeroed before setjmp, so that jpeg_destroy_decompress on the error branch works on a cleared
    // struct even if creation never finished.
    std::memset(&cinfo, 0, sizeof cinfo);
    Err err;
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = fail;
    // setjmp returns 0 on the way in and non-zero when fail jumps back, and the second case frees
    // the decoder and reports failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out->ok = false;
        return;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the string's buffer, so data must outlive this call.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    // Passing TRUE makes a stream with tables but no image an error, which goes through fail.
    jpeg_read_header(&cinfo, TRUE);
    out->progressive = cinfo.progressive_mode;
    out->arithmetic = cinfo.arith_code;
    out->components = cinfo.num_components;
    out->precision = cinfo.data_precision;
    out->width = static_cast<int>(cinfo.image_width);
    out->height = static_cast<int>(cinfo.image_height);
    out->space = cinfo.jpeg_color_space;
    // Only slots 0 and 1 are copied, and an empty slot leaves its hasQuant flag false and its
    // table zero.
    for (int t = 0; t < 2; ++t) {
        if (!cinfo.quant_tbl_ptrs[t]) continue;
        out->hasQuant[t] = true;
        for (int i = 0; i < 64; ++i) out->quant[t][static_cast<size_t>(i)] = cinfo.quant_tbl_ptrs[t]->quantval[i];
    }
    out->ok = true;
    jpeg_destroy_decompress(&cinfo);
}
} // namespace detail

inline JpegInfo CzytajJpeg(const std::string& data) {
    JpegInfo info;
    detail::readInfo(data, &info);
    return info;
}

// The example tables of the JPEG standard (Annex K), scaled for a quality
// as the IJG library scales them (baseline: at most 255).
inline std::array<unsigned, 64> TablicaStandardowa(int table, int quality) {
    static const unsigned luma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static const unsigned chroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                        24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    // Worked numbers: quality 50 gives scale 100 and the tables unchanged; quality 75 gives 50, so
    // luma 16 becomes (16*50+50)/100 = 8; quality 10 gives 500, so 16 becomes 80.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<unsigned, 64> out{};
    for (size_t i = 0; i < 64; ++i) {
        long v = (static_cast<long>(table == 0 ? luma[i] : chroma[i]) * scale + 50) / 100;
        // Clamped to 1..255; for example quality 1 gives scale 5000, and 16 becomes 800, which is
        // cut to 255.
        out[i] = static_cast<unsigned>(v < 1 ? 1 : v > 255 ? 255 : v);
    }
    return out;
}

// The first frame marker: 0xC0 for baseline, 0xC2 for progressive.
inline int ZnacznikRamki(const std::string& data) {
    // Starts after the two SOI bytes and looks for 0xFF followed by a C0..CF marker, skipping C4,
    // C8 and CC, which are not frames; the search gives up at the first SOS (0xDA) and then
    // returns -1.
    for (size_t i = 2; i + 1 < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != 0xFF) continue;
        const unsigned char m = static_cast<unsigned char>(data[i + 1]);
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m;
        if (m == 0xDA) break;
    }
    return -1;
}

// The same picture claiming other dimensions in its frame header.
inline std::string ZmienWymiary(std::string jpg, int width, int height) {
    // The bound i + 9 keeps the writes at i+5..i+8 inside the string. After FF Cx come two length
    // bytes and a precision byte, then height and width, each big-endian; only C0 and C2 frames
    // are changed, and with neither the copy comes back unchanged.
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        const unsigned char m = static_cast<unsigned char>(jpg[i + 1]);
        if (static_cast<unsigned char>(jpg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            jpg[i + 5] = static_cast<char>(height >> 8);
            jpg[i + 6] = static_cast<char>(height & 0xFF);
            jpg[i + 7] = static_cast<char>(width >> 8);
            jpg[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    }
    return jpg;
}

} // namespace okno
