#include "jpeg.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace plat {
namespace {

// Each scan of a progressive picture is another pass over all its
// coefficients; a file made of thousands of tiny scans would hold the
// window for minutes.
constexpr int kMaxScans = 500;

struct ErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool allRows;  // every row is out: what follows cannot spoil the picture
    bool tooLarge; // refused for its size, not for its data
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

[[noreturn]] void onTooLarge(j_decompress_ptr cinfo) {
    reinterpret_cast<ErrorMgr*>(cinfo->err)->tooLarge = true;
    onError(reinterpret_cast<j_common_ptr>(cinfo));
}

// libjpeg's own refusals of a picture's dimensions or of the memory it
// would need under max_memory_to_use.
bool sizeError(int code) {
    return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG ||
           code == JERR_WIDTH_OVERFLOW;
}

// A picture cut short or with damaged data would come out with grey or
// smeared rows (libjpeg only warns); it counts as no picture.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    switch (err->pub.msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
        if (!err->allRows) onError(cinfo);
        break;
    default: break;
    }
    err->pub.num_warnings++;
}
void quiet(j_common_ptr) {}

void onProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        onError(cinfo);
}

void setErrors(jpeg_error_mgr* pub) {
    pub->error_exit = onError;
    pub->emit_message = onMessage;
    pub->output_message = quiet;
}

// Owned by the caller, so that what the decoder allocated is still known
// after libjpeg leaves by longjmp.
struct Raw {
    unsigned char* pixels = nullptr;
    unsigned char* ink = nullptr; // one CMYK row
    int width = 0, height = 0;
    size_t stride = 0;
};

// libjpeg turns YCCK into CMYK but neither into RGB. Files with Adobe's
// marker (nearly every CMYK JPEG) store the ink inverted.
void inkToRgb(const unsigned char* ink, unsigned char* rgb, size_t width, bool inverted) {
    for (size_t x = 0; x < width; ++x, ink += 4, rgb += 3) {
        const unsigned k = inverted ? ink[3] : 255u - ink[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned paper = inverted ? ink[c] : 255u - ink[c];
            rgb[c] = static_cast<unsigned char>((paper * k + 127) / 255);
        }
    }
}

// Nothing with a destructor lives in here: libjpeg's errors leave by longjmp.
JpegFault decodeRaw(const Bytes& data, unsigned minWidth, unsigned minHeight, Raw* out) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorMgr err;
    std::memset(&err, 0, sizeof err);
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    cinfo.err = jpeg_std_error(&err.pub);
    setErrors(&err.pub);
    if (setjmp(err.jump)) {
        const bool tooLarge = err.tooLarge || sizeError(err.pub.msg_code);
        jpeg_destroy_decompress(&cinfo);
        return tooLarge ? JpegFault::TooLarge : JpegFault::NoPicture;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(kJpegMemoryLimit);
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_denom = 8;
    cinfo.scale_num = 8;
    if (minWidth > 0 && minHeight > 0) {
        for (unsigned n = 1; n <= 8; ++n) {
            cinfo.scale_num = n;
            jpeg_calc_output_dimensions(&cinfo);
            if (cinfo.output_width >= minWidth && cinfo.output_height >= minHeight) break;
        }
    }
    jpeg_calc_output_dimensions(&cinfo);

    const size_t w = cinfo.output_width, h = cinfo.output_height;
    const size_t stride = (w * 3 + 3) & ~size_t(3); // QImage wants rows on 4-byte bounds
    if (w == 0 || h == 0) onError(reinterpret_cast<j_common_ptr>(&cinfo));
    if (w > INT_MAX / 4 || h > INT_MAX || stride > kJpegPixelLimit / h) onTooLarge(&cinfo);
    if (jpeg_has_multiple_scans(&cinfo)) {
        // All coefficients of the picture are kept, at full size whatever
        // the output scale.
        size_t coefficients = 0;
        for (int c = 0; c < cinfo.num_components; ++c)
            coefficients +=
                size_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks * sizeof(JBLOCK);
        if (coefficients > kJpegMemoryLimit) onTooLarge(&cinfo);
    }
    out->pixels = static_cast<unsigned char*>(std::malloc(stride * h));
    if (!out->pixels) onTooLarge(&cinfo);
    if (cmyk) {
        out->ink = static_cast<unsigned char*>(std::malloc(w * 4));
        if (!out->ink) onTooLarge(&cinfo);
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->stride = stride;

    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != w || cinfo.output_height != h || cinfo.output_components != (cmyk ? 4 : 3))
        onError(reinterpret_cast<j_common_ptr>(&cinfo));
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* rgb = out->pixels + size_t(cinfo.output_scanline) * stride;
        JSAMPROW row = cmyk ? out->ink : rgb;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) onError(reinterpret_cast<j_common_ptr>(&cinfo));
        if (cmyk) inkToRgb(out->ink, rgb, w, inverted);
    }
    // Not finished: a missing end marker after the last row is harmless.
    err.allRows = true;
    jpeg_destroy_decompress(&cinfo);
    return JpegFault::None;
}

QImage decode(const Bytes& data, unsigned minWidth, unsigned minHeight, JpegFault* fault) {
    JpegFault dummy;
    JpegFault& why = fault ? *fault : dummy;
    why = JpegFault::NoPicture;
    if (data.empty()) return {};
    Raw raw;
    why = decodeRaw(data, minWidth, minHeight, &raw);
    std::free(raw.ink);
    if (why != JpegFault::None) {
        std::free(raw.pixels);
        return {};
    }
    QImage img(
        raw.pixels, raw.width, raw.height, static_cast<qsizetype>(raw.stride), QImage::Format_RGB888,
        [](void* p) { std::free(p); }, raw.pixels);
    if (img.isNull()) {
        std::free(raw.pixels);
        why = JpegFault::NoPicture;
        return {};
    }
    return img;
}

struct Dest {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool encodeRaw(const QImage& rgb, int quality, Dest* dest) {
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorMgr err;
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    setErrors(&err.pub);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &dest->buffer, &dest->size);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QImage DecodeJpeg(const Bytes& data, JpegFault* fault) { return decode(data, 0, 0, fault); }

QImage DecodeJpeg(const Bytes& data, QSize atLeast, JpegFault* fault) {
    return decode(data, static_cast<unsigned>(std::max(atLeast.width(), 1)),
                  static_cast<unsigned>(std::max(atLeast.height(), 1)), fault);
}

Bytes EncodeJpeg(const QImage& image, int quality) {
    if (image.isNull() || image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION) return {};
    QImage rgb;
    if (image.hasAlphaChannel()) {
        // What is transparent comes out white, as on a page.
        QImage flat(image.size(), QImage::Format_RGB32);
        if (flat.isNull()) return {};
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        rgb = flat.convertToFormat(QImage::Format_RGB888);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    if (rgb.isNull()) return {};
    Dest dest;
    const bool ok = encodeRaw(rgb, quality, &dest);
    Bytes out;
    if (ok && dest.buffer) out.assign(reinterpret_cast<const char*>(dest.buffer), dest.size);
    std::free(dest.buffer);
    return out;
}

} // namespace plat
