/*
 * Owns the back buffer and refuses its canvas while none exists.
 */
#include "world/buffer.h"

#include "base/errors.h"

std::unique_ptr<TBitmap> Buffer;

TCanvas &BufferCanvas() {
  if (!Buffer) throw EGameError("Access violation: no back buffer");
  return Buffer->Canvas();
}
