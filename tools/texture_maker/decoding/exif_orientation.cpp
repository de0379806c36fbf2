#include "exif_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>

int exifOrientation(const unsigned char* exif, std::size_t size) {
    if (exif == nullptr || size == 0) return 1;
    ExifData* data = exif_data_new();
    if (data == nullptr) return 1;
    // Read only: left to itself, libexif adds the entries the standard asks for.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, exif, static_cast<unsigned>(std::min<std::size_t>(size, 0xFFFF)));
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    }
    exif_data_unref(data);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

LinearPicture oriented(LinearPicture stored, int orientation) {
    if (orientation < 2 || orientation > 8) return stored;
    const int w = stored.width, h = stored.height;
    const bool across = orientation >= 5;  // the sides trade places
    LinearPicture seen{across ? h : w, across ? w : h, std::vector<float>(stored.rgb.size())};
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
            }
            const float* from = &stored.rgb[(static_cast<std::size_t>(sy) * w + sx) * 3];
            std::copy(from, from + 3, &seen.rgb[(static_cast<std::size_t>(y) * seen.width + x) * 3]);
        }
    }
    return seen;
}
