#pragma once
// Shared memory for kitty's pictures. kitty removes each shared-memory object
// once it has read it, so a fresh one each picture would cost the kernel a
// new allocation of every page, zeroed, and the copy into it: most of what
// the picture costs. Instead a few objects are kept, mapped and written in
// place, each under a name of its own that kitty never sees; for each
// picture a second name of the one filled in is made (a hard link), and that
// is the name kitty opens and removes. An object is filled again only once
// kitty has opened the picture sent after it: kitty reads pictures in order,
// so it has done with this one.
#include <cstddef>

namespace pc {

class KittySharedFrames {
public:
    KittySharedFrames() = default;
    KittySharedFrames(const KittySharedFrames&) = delete;
    KittySharedFrames& operator=(const KittySharedFrames&) = delete;
    ~KittySharedFrames();

    // Memory of `size` bytes to fill with the next picture, or none where
    // none is free yet or the system refused: then send the picture another way.
    unsigned char* next(std::size_t size);
    // The name under which kitty finds the picture just filled, for the
    // command ("/..."); null where the system refused it.
    const char* publish();
    // After a cut-off write or a resize: names sent that kitty may never
    // open are removed, so that they block nothing.
    void forget();

    static constexpr int kSlots = 4;

private:
    std::size_t size_ = 0;
    unsigned char* memory_[kSlots] = {};
    int filled_ = -1;  // the slot next() gave out
    unsigned long sent_ = 0;
};

// Removes every object and name KittySharedFrames made. Signal-safe.
void removeKittySharedFrames();

}  // namespace pc
