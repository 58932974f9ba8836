// A source of a lower layer that includes a header of a higher one: it must not build.
#include LAYER_HEADER
