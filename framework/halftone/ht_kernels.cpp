// The framework's kernel set, by dispatch slot.
#include "halftone.h"
#include "ht_kernels.h"

// Lists fourteen kernels in dispatch-slot order: slots 5 to 9 hold the two-bit colour kernels and
// slots 10 and 11 the one-bit colour ones, with the table's trailing flag false.
extern const HT_KERNEL_TABLE ht_first_generation_kernels = {{
    KHalftoneMono2x1_VD, KHalftoneMono2x1_VD2, KHalftoneMono4x1_VD, KHalftoneMono1x2_VD, KHalftoneMono1x1_VD,
    K32Ht2x1c_VD,        K32Ht2x1c_VD2,        K32Ht4x1c_VD,        K32Ht1x2c_VD,        K32Ht1x1c_VD,
    K32Ht3x1c,           K32Ht1x1c,            KHalftoneMono3x1,    KHalftoneMono1x1,
}, false};
