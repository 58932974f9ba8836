/*
 * Reads bar codes back from a QImage using real decoders. The picture is turned into packed
 * eight-bit grey bytes; ZBar scans those bytes first, and libdmtx scans the same buffer only when
 * ZBar finds nothing. Neither reader copies the buffer, so it must outlive both image objects.
 */
#include "support/CodeReader.h"

#include <dmtx.h>
#include <zbar.h>

using namespace zbar;

namespace {

// Eight-bit grey rows without padding, as both readers take them.
QByteArray greyPixels(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // Scan lines can be padded, so each row is copied with exactly width bytes; a row 101 pixels
    // wide, for example, adds 101 bytes however long its scan line is.
    pixels.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    return pixels;
}

QList<ReadCode> readWithZbar(QByteArray& pixels, int width, int height) {
    QList<ReadCode> codes;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE with ZBAR_CFG_ENABLE set to 1 turns every symbology on.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(width), unsigned(height));
    // With no cleanup handler, ZBar reads pixels in place and never frees them, so pixels must
    // stay alive until zbar_image_destroy.
    zbar_image_set_data(image, pixels.data(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, image);
    // The data is taken with its explicit length, so bytes after a NUL are kept; the GS1 flag is
    // tested as a bit of the modifier mask.
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        codes.append({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                      QByteArray(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s))),
                      (zbar_symbol_get_modifiers(s) & (1 << ZBAR_MOD_GS1)) != 0});
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return codes;
}

QList<ReadCode> readWithDmtx(QByteArray& pixels, int width, int height) {
    QList<ReadCode> codes;
    DmtxImage* image =
        dmtxImageCreate(reinterpret_cast<unsigned char*>(pixels.data()), width, height, DmtxPack8bppK);
    DmtxDecode* decode = dmtxDecodeCreate(image, 1);
    // The 5000 ms timeout is one absolute deadline for the whole region search, not a separate
    // limit for each region.
    DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 5000);
    while (DmtxRegion* region = dmtxRegionFindNext(decode, &timeout)) {
        // A region that is found but cannot be decoded adds nothing, and every region is destroyed
        // either way.
        if (DmtxMessage* message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
            codes.append({QStringLiteral("DataMatrix"),
                          QByteArray(reinterpret_cast<const char*>(message->output), int(message->outputIdx)),
                          false});
            dmtxMessageDestroy(&message);
        }
        dmtxRegionDestroy(&region);
    }
    dmtxDecodeDestroy(&decode);
    dmtxImageDestroy(&image);
    return codes;
}

} // namespace

QList<ReadCode> readCodes(const QImage& picture) {
    QByteArray pixels = greyPixels(picture);
    QList<ReadCode> codes = readWithZbar(pixels, picture.width(), picture.height());
    // DataMatrix is tried only when ZBar reads nothing, so a picture holding both kinds of code
    // returns only ZBar's results.
    if (codes.isEmpty())
        codes = readWithDmtx(pixels, picture.width(), picture.height());
    return codes;
}
