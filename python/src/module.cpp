// textburn._textburn: the caption library's C interface for Python. One CaptionBase holds one
// textburn_caption; paint() turns a NumPy array (or any writable buffer), a tuple of planes, a
// Pillow image or a PyAV frame into a textburn_frame over the object's own memory and paints
// it with the GIL released. The Python class textburn.Caption adds the settings on top.
#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "frame_formats.h"
#include "gil_turns.h"
#include "staged_frame.h"
#include "textburn/caption.h"

namespace py = pybind11;

namespace textburn::python {
namespace {

// Owned references, used with the GIL held. The first two are made in the module's init;
// g_describer stays null until _set_describer is called, and Describe refuses its targets until
// then.
PyObject* g_error = nullptr;      // textburn.Error
PyObject* g_fontError = nullptr;  // textburn.FontError
PyObject* g_describer = nullptr;  // textburn._targets.describe, for Pillow and PyAV targets

// Being noreturn, it may end a function that returns a value, as in MatrixOf and RangeOf, without
// a return statement after it.
[[noreturn]] void RaiseValue(const std::string& message) { throw py::value_error(message); }

// Turns a failed status into a Python exception: FontError, MemoryError, or ValueError for the
// rest. It needs the GIL, so Run calls it only after its block without the GIL has ended.
[[noreturn]] void RaiseStatus(textburn_status status, const std::string& message) {
  switch (status) {
    case TEXTBURN_ERROR_FONT:
      PyErr_SetString(g_fontError, message.c_str());
      throw py::error_already_set();
    case TEXTBURN_ERROR_NO_MEMORY:
      PyErr_SetString(PyExc_MemoryError, message.c_str());
      throw py::error_already_set();
    default:
      RaiseValue(message);
  }
}

// Py_buffer views released when the call is over (the GIL held again by then).
class BufferViews {
 public:
  BufferViews() = default;
  BufferViews(const BufferViews&) = delete;
  BufferViews& operator=(const BufferViews&) = delete;
  ~BufferViews() {
    // Only counted slots are released: one whose PyObject_GetBuffer failed holds nothing to give
    // back. Until the release an exporter has to keep its memory in place; a bytearray, for
    // instance, refuses to be resized.
    for (int i = 0; i < count_; ++i) PyBuffer_Release(&views_[i]);
  }

  // A writable view with shape and strides; a read-only one is refused before anything else.
  const Py_buffer& Get(PyObject* object, const char* what) {
    // The reference handed out points into views_, so it stays valid for as long as this object,
    // through later calls as well. There is one slot per plane, so an object serves three calls at
    // most.
    Py_buffer& view = views_[count_];
    // Asks for shape, strides and format but not for write access, so that a read-only object gets
    // as far as the clearer message below.
    if (PyObject_GetBuffer(object, &view, PyBUF_RECORDS_RO) != 0) {
      // Only an exporter's refusal is reworded; another exception, such as a MemoryError, passes
      // through as it is.
      if (PyErr_ExceptionMatches(PyExc_BufferError) || PyErr_ExceptionMatches(PyExc_TypeError)) {
        PyErr_Clear();
        RaiseValue(std::string(what) + " gives no buffer with strides to paint into");
      }
      throw py::error_already_set();
    }
    // Counted before the read-only test, because that test throws and the destructor must then
    // release this view too.
    ++count_;
    if (view.readonly)
      RaiseValue(std::string(what) +
                 " is read-only (NumPy: pass a writable array, e.g. array.copy())");
    return view;
  }

 private:
  Py_buffer views_[3] = {};
  int count_ = 0;
};

// Compares the item size and the struct code, so int8 ('b') is refused for uint8 although the
// sizes agree. After the prefix is removed "<H" and "H" are the same, while ">H" keeps its prefix
// and fails.
bool IsSampleType(const Py_buffer& view, int sampleBytes) {
  if (view.itemsize != sampleBytes || !view.format) return false;
  std::string_view code = view.format;
  // The host is little-endian (x86-64, AArch64), so native order is the formats' order.
  if (!code.empty() && (code[0] == '@' || code[0] == '=' || code[0] == '<')) code.remove_prefix(1);
  // Where unsigned long has 4 bytes, a uint32 array may call itself 'L'. An 8-byte 'L' has already
  // failed the item size test.
  if (sampleBytes == 4) return code == "I" || code == "L";
  return sampleBytes == 1 ? code == "B" : code == "H";
}

const char* SampleTypeName(int sampleBytes) {
  return sampleBytes == 1 ? "uint8" : sampleBytes == 2 ? "uint16" : "uint32";
}

// Writes the shape as Python prints a tuple, with the trailing comma for one dimension: "(5,)".
std::string ShapeText(const Py_buffer& view) {
  std::string text = "(";
  for (int i = 0; i < view.ndim; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(view.shape[i]);
  }
  return text + (view.ndim == 1 ? ",)" : ")");
}

// Rounds up, so an odd size keeps its last chroma sample: size 5 with shift 1 gives (5 + 1) >> 1 =
// 3. Shift 0 returns the size itself.
int PlaneExtent(int size, int shift) { return (size + (1 << shift) - 1) >> shift; }

// The plane `index` of `format` for a frame of width x height, laid out as `view` says.
Plane PlaneOfView(const Py_buffer& view, const FrameFormat& format, int index, int width,
                  int height, const char* what) {
  // Checks the sample type, then the shape, then the alignment, and throws at the first failure.
  // The strides are taken over from the view, so a vertically flipped array gives a negative
  // rowStride with base at its first row as seen, and padded rows keep their padding.
  const PlaneGeometry& g = format.planes[index];
  const int planeWidth = PlaneExtent(width, g.xShift);
  const int planeHeight = PlaneExtent(height, g.yShift);
  if (!IsSampleType(view, g.sampleBytes))
    RaiseValue(std::string(what) + " must hold " + SampleTypeName(g.sampleBytes) + " samples for " +
               format.name + " (its buffer format is '" + (view.format ? view.format : "B") + "')");
  // Rows come first: plane 1 of a 640 x 360 nv12 frame needs (180, 320, 2).
  const std::string expected =
      "(" + std::to_string(planeHeight) + ", " + std::to_string(planeWidth) +
      (g.samples > 1 ? ", " + std::to_string(g.samples) : std::string()) + ")";
  Plane plane;
  plane.base = static_cast<std::uint8_t*>(view.buf);
  plane.width = planeWidth;
  plane.height = planeHeight;
  plane.pixelBytes = g.samples * g.sampleBytes;
  // The number of dimensions is tested first, since a view with fewer than two has no rows and
  // columns to compare.
  bool fits = view.ndim >= 2 && view.shape[0] == planeHeight;
  if (fits && view.ndim == 3) {
    fits = view.shape[1] == planeWidth && view.shape[2] == g.samples;
    // Reversing the channels with array[:, :, ::-1] gives a last stride of -1 where 1 is needed.
    // With a single sample per pixel that stride is never stepped over, so its value does not
    // matter.
    if (fits && view.strides[2] != g.sampleBytes && g.samples > 1)
      RaiseValue(std::string(what) +
                 ": the samples of a pixel must lie side by side (a view that reorders channels "
                 "or a Fortran-ordered array has them apart; numpy.ascontiguousarray copies it)");
    // May be larger than pixelBytes: array[:, ::2] of an rgb image has 6 here against 3. Such a
    // plane is accepted and left to PaintFrame, which picks the way to paint it.
    plane.pixelStride = view.strides[1];
  } else if (fits && view.ndim == 2) {
    // One column per pixel, or (interleaved chroma) the samples of each pixel side by side.
    if (view.shape[1] == planeWidth && g.samples == 1) {
      plane.pixelStride = view.strides[1];
    } else if (view.shape[1] == static_cast<Py_ssize_t>(planeWidth) * g.samples && g.samples > 1 &&
               index > 0) {
      // For a 640-wide nv12 frame this is chroma given as 640 columns instead of (320, 2). The
      // column stride is then that of one sample, so the pixel's stride comes from its size below.
      // The index test keeps plane 0 out: an (H, W*3) array is not taken as rgb.
      if (view.strides[1] != g.sampleBytes)
        RaiseValue(std::string(what) + ": the samples of a pixel must lie side by side");
      plane.pixelStride = plane.pixelBytes;
    } else {
      fits = false;
    }
  } else {
    fits = false;
  }
  if (!fits)
    RaiseValue(std::string(what) + " has shape " + ShapeText(view) + "; " + format.name +
               " needs " + expected);
  plane.rowStride = view.strides[0];
  // The address and both strides must be multiples of the sample size, as one odd stride would put
  // later samples off their boundary even when the first one is on it.
  if (g.sampleBytes > 1 &&
      (reinterpret_cast<std::uintptr_t>(plane.base) % g.sampleBytes != 0 ||
       plane.rowStride % g.sampleBytes != 0 || plane.pixelStride % g.sampleBytes != 0))
    RaiseValue(std::string(what) + ": 16-bit samples must be aligned to 2 bytes");
  return plane;
}

// Width and height from the first plane's view.
void FrameSizeOfView(const Py_buffer& view, const FrameFormat& format, int* width, int* height) {
  // Runs before PlaneOfView, which needs a size to check against, so it can judge only the layout.
  // Two dimensions are enough just for formats with one sample per pixel: an (H, W) array given as
  // rgb stops here.
  const PlaneGeometry& g = format.planes[0];
  const bool shaped = (view.ndim == 2 && g.samples == 1) ||
                      (view.ndim == 3 && view.shape[2] == g.samples) ||
                      (view.ndim == 3 && g.samples == 1 && view.shape[2] == 1);
  if (!shaped) {
    std::string need = g.samples > 1 ? "(height, width, " + std::to_string(g.samples) + ")"
                                     : std::string("(height, width)");
    RaiseValue("an array of shape " + ShapeText(view) + " does not match " + format.name +
               ", which needs " + need);
  }
  // Buffer dimensions are Py_ssize_t, so they are checked before they are narrowed to int.
  if (view.shape[0] > INT32_MAX || view.shape[1] > INT32_MAX) RaiseValue("the array is too large");
  *height = static_cast<int>(view.shape[0]);
  *width = static_cast<int>(view.shape[1]);
}

// One (H*3/2) x W array holding a 4:2:0 frame's planes one after the other.
void StackedPlanes(const Py_buffer& view, const FrameFormat& format, FrameTarget* target) {
  // Expects a two-dimensional view and a 4:2:0 format with more than one plane, which Convert has
  // tested. The luma takes the first two thirds of the rows and the chroma the rest.
  const int sampleBytes = format.planes[0].sampleBytes;
  if (!IsSampleType(view, sampleBytes))
    RaiseValue(std::string("an array for ") + format.name + " must hold " +
               SampleTypeName(sampleBytes) + " samples");
  if (view.shape[0] % 3 != 0 || (view.shape[0] / 3) % 2 != 0 || view.shape[1] % 2 != 0)
    RaiseValue("an array of shape " + ShapeText(view) + " is no " + format.name +
               " frame: one array holds (height*3/2, width) with an even width and height, "
               "or pass the planes as a tuple");
  // The chroma reuses the array's columns as pairs or as half rows, which works only if they are
  // one sample apart; array[:, ::2] is refused here.
  if (view.strides[1] != sampleBytes)
    RaiseValue(std::string("a stacked ") + format.name + " array must have adjacent columns");
  // An array of (540, 640) holds a 640 x 360 frame: 540 / 3 * 2 = 360 rows of luma, then 180 rows
  // of chroma.
  const int height = static_cast<int>(view.shape[0] / 3 * 2);
  const int width = static_cast<int>(view.shape[1]);
  auto* base = static_cast<std::uint8_t*>(view.buf);
  const std::ptrdiff_t rowStride = view.strides[0];
  target->width = width;
  target->height = height;
  Plane& luma = target->planes[0];
  luma = Plane{base, rowStride, sampleBytes, nullptr, width, height, sampleBytes};
  // Counted in row strides, so padding between rows is stepped over as well. With a stride of 640
  // and 360 rows the chroma begins 230400 bytes in.
  std::uint8_t* chroma = base + rowStride * height;
  // Interleaved chroma fills whole array rows, width / 2 pairs of two samples each. It therefore
  // keeps the array's row stride and allows padded rows, unlike the three-plane layout below.
  if (format.planeCount == 2) {
    target->planes[1] =
        Plane{chroma, rowStride, 2 * sampleBytes, nullptr, width / 2, height / 2, 2 * sampleBytes};
    return;
  }
  // Two chroma rows to an array row: only rows that follow each other without a gap hold them.
  if (rowStride != static_cast<std::ptrdiff_t>(width) * sampleBytes)
    RaiseValue(std::string("a stacked ") + format.name +
               " array must have contiguous rows (its chroma rows are half rows)");
  // The halving is exact, as the width is even and the rows have no padding. For 640 x 360 in
  // uint8 a chroma row has 320 bytes, and the last plane begins 320 * 180 = 57600 bytes after the
  // one before it.
  const std::ptrdiff_t chromaStride = rowStride / 2;
  for (int i = 1; i <= 2; ++i) {
    target->planes[i] = Plane{chroma + (i - 1) * chromaStride * (height / 2),
                              chromaStride,
                              sampleBytes,
                              nullptr,
                              width / 2,
                              height / 2,
                              sampleBytes};
  }
}

// Any object is judged by its str() text, so the integer 709 works like "709". Case counts here,
// unlike in format names.
textburn_matrix MatrixOf(const py::object& value) {
  if (value.is_none()) return TEXTBURN_MATRIX_AUTO;
  const std::string name = py::str(value);
  if (name == "auto") return TEXTBURN_MATRIX_AUTO;
  if (name == "bt601" || name == "601" || name == "bt470bg" || name == "smpte170m")
    return TEXTBURN_MATRIX_BT601;
  if (name == "bt709" || name == "709") return TEXTBURN_MATRIX_BT709;
  if (name == "bt2020" || name == "2020" || name == "bt2020nc") return TEXTBURN_MATRIX_BT2020;
  RaiseValue("unknown matrix '" + name + "': auto, bt601, bt709 or bt2020");
}

// The fallback is what the target says of itself: limited, unless a describer marked the frame as
// full range. A range given by the caller wins over it.
textburn_range RangeOf(const py::object& value, textburn_range fallback) {
  if (value.is_none()) return fallback;
  const std::string name = py::str(value);
  if (name == "limited" || name == "tv" || name == "mpeg") return TEXTBURN_RANGE_LIMITED;
  if (name == "full" || name == "pc" || name == "jpeg") return TEXTBURN_RANGE_FULL;
  RaiseValue("unknown range '" + name + "': limited or full");
}

// There is no automatic choice: None means SDR, and "auto" is refused, unlike for the matrix and
// the primaries.
textburn_transfer TransferOf(const py::object& value) {
  if (value.is_none()) return TEXTBURN_TRANSFER_SDR;
  const std::string name = py::str(value);
  if (name == "sdr") return TEXTBURN_TRANSFER_SDR;
  if (name == "pq" || name == "smpte2084") return TEXTBURN_TRANSFER_PQ;
  if (name == "hlg" || name == "arib-std-b67") return TEXTBURN_TRANSFER_HLG;
  RaiseValue("unknown transfer '" + name + "': sdr, pq or hlg");
}

// Bare numbers are not taken here: "2020" names a matrix but no primaries.
textburn_primaries PrimariesOf(const py::object& value) {
  if (value.is_none()) return TEXTBURN_PRIMARIES_AUTO;
  const std::string name = py::str(value);
  if (name == "auto") return TEXTBURN_PRIMARIES_AUTO;
  if (name == "bt709") return TEXTBURN_PRIMARIES_BT709;
  if (name == "bt2020") return TEXTBURN_PRIMARIES_BT2020;
  RaiseValue("unknown primaries '" + name + "': auto, bt709 or bt2020");
}

// How the frame's signal is read: what paint() takes beside the target.
struct Signal {
  // Kept as Python objects so that None can still mean "not given" when Convert resolves them
  // against the target.
  py::object matrix;
  py::object range;
  // The same default stands in PaintCall and in the signature in kPaintDoc; they have to agree.
  int32_t paletteIndex = 10;
  py::object transfer;
  py::object primaries;
  double whiteNits = 0;
};

const FrameFormat& FormatOf(const py::object& value, const char* what) {
  if (value.is_none())
    RaiseValue(std::string(what) +
               " needs format=, e.g. \"rgb\", \"bgr\", \"rgba\", \"gray\", "
               "\"i420\", \"nv12\"");
  // A program paints with one format string (the same object, a literal) frame after frame.
  // The GIL guards the last one seen.
  static PyObject* lastName = nullptr;
  // Points into the format table, a static that is not changed once built, so the pointer stays
  // good between calls.
  static const FrameFormat* lastFormat = nullptr;
  // Comparing addresses is enough because the cache owns a reference to lastName: no other str can
  // take that address while it is remembered.
  if (value.ptr() == lastName) return *lastFormat;
  if (!py::isinstance<py::str>(value)) throw py::type_error("format must be a str");
  Py_ssize_t length = 0;
  // The UTF-8 text belongs to the str and needs no freeing. A str with lone surrogates has no
  // UTF-8 form, and Python's own error for that is passed on.
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &length);
  if (!text) throw py::error_already_set();
  const FrameFormat* format = FindFrameFormat(std::string_view(text, length));
  if (!format) RaiseValue("unknown pixel format '" + std::string(text, length) + "'");
  // The cache changes only after a successful lookup, so an unknown name leaves the previous pair
  // in place. inc_ref makes the reference that the cache owns.
  Py_XDECREF(lastName);
  lastName = value.inc_ref().ptr();
  lastFormat = format;
  return *format;
}

// Owns one library handle. The setters, Extent and the painting methods reach it through Run: they
// turn their Python arguments into C++ values first and make Python objects of the results only
// after Run has returned, since the call itself has no GIL.
class CaptionBase {
 public:
  CaptionBase() {
    {
      // The release ends with this inner block, since setting the exception below needs the GIL
      // again.
      py::gil_scoped_release nogil;
      caption_ = textburn_caption_new();
    }
    // Throwing from the constructor means the destructor will not run; there is no handle to free
    // in this case.
    if (!caption_) {
      PyErr_SetString(g_fontError,
                      "no caption could be made: no font is available (fontconfig "
                      "finds none) or memory ran out");
      throw py::error_already_set();
    }
  }
  CaptionBase(const CaptionBase&) = delete;
  CaptionBase& operator=(const CaptionBase&) = delete;
  // Takes no lock: the object goes when nothing refers to it any more, so no other thread can be
  // inside Run.
  ~CaptionBase() { textburn_caption_free(caption_); }

  void Close() {
    // The GIL is let go before the mutex is asked for. A paint in another thread may hold the
    // mutex, and waiting for it with the GIL would stop every other Python thread for that long.
    py::gil_scoped_release nogil;
    std::lock_guard<std::mutex> lock(mutex_);
    textburn_caption_free(caption_);
    // Cleared under the lock, so a Run that was waiting for the mutex finds null and reports a
    // closed caption instead of using the freed handle.
    caption_ = nullptr;
  }
  bool Closed() {
    // Another thread may be closing it without the GIL.
    std::lock_guard<std::mutex> lock(mutex_);
    // The mutex is waited for with the GIL held. That cannot deadlock, because Run and Close give
    // up the mutex before they ask for the GIL again.
    return caption_ == nullptr;
  }

  // Runs `call` on the handle without the GIL, one thread at a time, and raises its failure.
  template <typename Call>
  void Run(Call call) {
    // These carry the outcome out of the block below, since an exception can be raised only when
    // the GIL is back.
    textburn_status status = TEXTBURN_OK;
    std::string message;
    bool closed = false;
    {
      // Declared before the lock and so destroyed after it: the mutex is free by the time this
      // thread waits for the GIL. In the other order a thread in Closed, holding the GIL and
      // waiting for the mutex, would deadlock with this one.
      WithoutGil nogil;
      std::lock_guard<std::mutex> lock(mutex_);
      // Tested under the lock, as another thread may have closed the caption while this one
      // waited.
      if (!caption_) {
        closed = true;
      } else {
        // The callable runs without the GIL, so it must not touch Python objects, not even to
        // count references.
        status = call(caption_);
        // Copied while the lock is held, before another thread can make its next call on the same
        // caption.
        if (status != TEXTBURN_OK) message = textburn_caption_last_error(caption_);
        // Only the binding's own copy fails without a message of the library's.
        if (status != TEXTBURN_OK && message.empty()) message = "out of memory";
      }
    }
    if (closed) RaiseValue("the caption is closed");
    if (status != TEXTBURN_OK) RaiseStatus(status, message);
  }

  void SetText(const py::object& text) {
    const char* bytes = nullptr;
    Py_ssize_t length = 0;
    // Both kinds lend their own storage instead of a copy, and the length goes with it, so this
    // binding does not cut the text at a NUL.
    if (PyUnicode_Check(text.ptr())) {
      bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
      if (!bytes) throw py::error_already_set();
    } else if (PyBytes_Check(text.ptr())) {
      bytes = PyBytes_AS_STRING(text.ptr());
      length = PyBytes_GET_SIZE(text.ptr());
    } else {
      throw py::type_error("text must be a str (or UTF-8 bytes)");
    }
    // The str or bytes object keeps its characters alive: the caller holds it through the call.
    Run([&](textburn_caption* c) {
      return textburn_caption_set_text(c, bytes, static_cast<std::size_t>(length));
    });
  }

  void SetMarkup(const py::object& markup) {
    Py_ssize_t length = 0;
    // Takes only str, where SetText also takes bytes. As there, the characters are borrowed from
    // the caller's object while the GIL is away.
    if (!PyUnicode_Check(markup.ptr())) throw py::type_error("markup must be a str");
    const char* bytes = PyUnicode_AsUTF8AndSize(markup.ptr(), &length);
    if (!bytes) throw py::error_already_set();
    Run([&](textburn_caption* c) {
      return textburn_caption_set_markup(c, bytes, static_cast<std::size_t>(length));
    });
  }

  void SetFont(const std::string& pattern) {
    // The pattern is a C++ string of this call's own, so it can be read without the GIL. It is
    // passed without a length and so ends at its first NUL.
    Run([&](textburn_caption* c) { return textburn_caption_set_font(c, pattern.c_str()); });
  }
  void SetFontFile(const std::string& path, int32_t index) {
    Run([&](textburn_caption* c) {
      return textburn_caption_set_font_file(c, path.c_str(), index);
    });
  }
  py::object FontSubstitute() {
    std::string name;
    bool any = false;
    // The name is copied inside the call, while the lock keeps other threads off the caption. The
    // flag tells "no substitute", which becomes None, from a name that is empty.
    Run([&](textburn_caption* c) {
      const char* substitute = textburn_caption_font_substitute(c);
      if (substitute) {
        any = true;
        name = substitute;
      }
      return TEXTBURN_OK;
    });
    return any ? py::object(py::str(name)) : py::object(py::none());
  }

  py::tuple Extent(int32_t width, int32_t height) {
    textburn_rect rect{};
    // A failure raises from Run, so the zeroed rectangle is never returned in place of an error.
    Run([&](textburn_caption* c) { return textburn_caption_get_extent(c, width, height, &rect); });
    return py::make_tuple(rect.x, rect.y, rect.width, rect.height);
  }

  void Paint(const py::object& target, const py::object& format, const py::object& matrix,
             const py::object& range, int32_t paletteIndex, const py::object& transfer,
             const py::object& primaries, double whiteNits) {
    // These locals must last until the painting is over: the frame only points at memory, which
    // the views, or the describer's result, keep in place while the GIL is released.
    BufferViews views;
    FrameTarget frame;
    const py::object described =
        Convert(target, format, Signal{matrix, range, paletteIndex, transfer, primaries, whiteNits},
                &views, &frame);
    // A target that does not match its format has thrown in Convert by now, so none of it has been
    // painted.
    PaintFrame(frame);
    // A target painted through a copy of its own (a Pillow without access to its pixels)
    // takes the painted copy back.
    if (described && py::len(described) > 6) described.cast<py::tuple>()[6]();
  }

  // The C call alone, `count` times on a target converted once: what the benchmark sets
  // beside paint() to find the binding's own cost. Returns the seconds the calls took.
  double TimeCPaints(const py::object& target, const py::object& format, int count) {
    BufferViews views;
    FrameTarget frame;
    const py::object described =
        Convert(target, format, Signal{py::none(), py::none(), 10, py::none(), py::none(), 0},
                &views, &frame);
    // Other targets are painted by PaintStaged, whose copying would be timed along with the C
    // call.
    if (!frame.InPlace()) RaiseValue("the benchmark times frames painted in place only");
    const textburn_frame f = frame.Frame();
    std::chrono::steady_clock::duration took{};
    Run([&](textburn_caption* c) {
      // The clock starts inside Run, with the GIL released and the lock taken, so waiting for
      // either is not counted.
      const auto start = std::chrono::steady_clock::now();
      textburn_status status = TEXTBURN_OK;
      // Stops at the first failure, which Run then raises, so no time is returned for a series cut
      // short. A count of zero makes no call.
      for (int i = 0; i < count && status == TEXTBURN_OK; ++i)
        status = textburn_caption_paint(c, &f);
      took = std::chrono::steady_clock::now() - start;
      return status;
    });
    return std::chrono::duration<double>(took).count();
  }

 private:
  // The target as a FrameTarget over its own memory; what the returned object holds (a
  // describer's result) must live as long as the frame is painted.
  py::object Convert(const py::object& target, const py::object& format, const Signal& signal,
                     BufferViews* viewsOut, FrameTarget* frameOut) {
    BufferViews& views = *viewsOut;
    FrameTarget& frame = *frameOut;
    // Stays a null object for arrays and tuples, whose memory the views hold; Paint tests for that
    // before it asks for the length.
    py::object described;
    textburn_range rangeFallback = TEXTBURN_RANGE_LIMITED;
    PyObject* object = target.ptr();
    // The order of the tests decides how a target is read: an object that exports a buffer is an
    // array, even if the describer would know it as well. Tuples and lists come next, and only
    // what is left goes to the describer.
    if (PyObject_CheckBuffer(object)) {
      const FrameFormat& f = FormatOf(format, "an array");
      const Py_buffer& view = views.Get(object, "the array");
      frame.format = &f;
      if (f.stackedPlanes && view.ndim == 2 && f.planes[0].sampleBytes == view.itemsize &&
          f.planeCount > 1) {
        StackedPlanes(view, f, &frame);
      } else if (f.planeCount > 1) {
        RaiseValue(std::string(f.name) + " has " + std::to_string(f.planeCount) +
                   " planes: pass them as a tuple of arrays" +
                   (f.stackedPlanes ? " or as one (height*3/2, width) array" : ""));
      } else {
        // The array itself gives the size, and PlaneOfView then checks the sample type and the
        // strides against the format.
        FrameSizeOfView(view, f, &frame.width, &frame.height);
        frame.planes[0] = PlaneOfView(view, f, 0, frame.width, frame.height, "the array");
      }
    } else if (PyTuple_Check(object) || PyList_Check(object)) {
      const FrameFormat& f = FormatOf(format, "a tuple of planes");
      frame.format = &f;
      py::sequence planes = py::reinterpret_borrow<py::sequence>(target);
      // The count must be exact: (y, uv) given as i420 is refused instead of being read as an
      // incomplete frame.
      if (static_cast<int>(planes.size()) != f.planeCount)
        RaiseValue(std::string(f.name) + " has " + std::to_string(f.planeCount) +
                   " planes; the tuple holds " + std::to_string(planes.size()));
      static const char* const kNames[] = {"plane 0", "plane 1", "plane 2"};
      for (int i = 0; i < f.planeCount; ++i) {
        // The view holds its own reference to the plane, so the memory stays even if another
        // thread changes the list during the paint.
        const Py_buffer& view = views.Get(planes[static_cast<size_t>(i)].ptr(), kNames[i]);
        // The first plane sets the frame's size and the others are checked against it: with a luma
        // of (360, 640), both chroma planes of i420 must be (180, 320).
        if (i == 0) {
          if (view.ndim != 2) RaiseValue("plane 0 (luma) must be a (height, width) array");
          frame.height = static_cast<int>(view.shape[0]);
          frame.width = static_cast<int>(view.shape[1]);
        }
        frame.planes[i] = PlaneOfView(view, f, i, frame.width, frame.height, kNames[i]);
      }
    } else {
      described = Describe(target, format, &views, &frame, &rangeFallback);
    }
    // The signal is read last because rangeFallback is final only now. A wrong target is therefore
    // reported ahead of a misspelt matrix.
    frame.matrix = MatrixOf(signal.matrix);
    frame.range = RangeOf(signal.range, rangeFallback);
    frame.paletteIndex = signal.paletteIndex;
    frame.transfer = TransferOf(signal.transfer);
    frame.primaries = PrimariesOf(signal.primaries);
    frame.whiteNits = static_cast<float>(signal.whiteNits);
    return described;
  }

 public:
  // Paints as the C interface does; a target whose pixels are not adjacent in each row, or
  // whose rows are not evenly spaced, is painted through a copy of the caption's rectangle.
  void PaintFrame(const FrameTarget& frame) {
    // Both ways run inside Run, so the copying in PaintStaged also happens without the GIL and
    // under the caption's lock.
    Run([&](textburn_caption* c) {
      if (frame.InPlace()) {
        const textburn_frame f = frame.Frame();
        return textburn_caption_paint(c, &f);
      }
      return PaintStaged(c, frame);
    });
  }

 private:
  // A Pillow image or a PyAV frame: textburn._targets.describe() names its format and planes.
  py::object Describe(const py::object& target, const py::object& format, BufferViews* views,
                      FrameTarget* frame, textburn_range* rangeFallback) {
    if (!g_describer) RaiseValue("cannot paint into this object");
    // Runs Python code, which may raise; the exception passes through, with nothing painted yet.
    py::object described = py::reinterpret_borrow<py::object>(g_describer)(target, format);
    // (format, width, height, planes, full_range, keep[, after]) where planes is a list of
    // (buffer, stride) or, for Pillow, the address of the image's table of row pointers; keep
    // holds what owns the memory (Pillow's core image), alive while the tuple is; after, if
    // there, is called once the planes are painted.
    py::tuple t = described.cast<py::tuple>();
    const FrameFormat& f = FormatOf(t[0], "the target");
    frame->format = &f;
    frame->width = t[1].cast<int>();
    frame->height = t[2].cast<int>();
    if (t[4].cast<bool>()) *rangeFallback = TEXTBURN_RANGE_FULL;
    if (py::isinstance<py::int_>(t[3])) {
      // The table must have an entry for each of the frame's rows. Only plane 0 is filled from it,
      // so this form is for formats of one plane.
      auto* rows = reinterpret_cast<std::uint8_t* const*>(t[3].cast<std::uintptr_t>());
      Plane& plane = frame->planes[0];
      plane.width = frame->width;
      plane.height = frame->height;
      plane.pixelBytes = f.planes[0].samples * f.planes[0].sampleBytes;
      plane.pixelStride = plane.pixelBytes;
      plane.base = rows[0];
      // The step between the first two rows is tried as the stride of the whole image; a single
      // row has no step, and 0 is put there.
      plane.rowStride = frame->height > 1 ? rows[1] - rows[0] : 0;
      // Rows at offsets 0, 1920 and 3840 confirm a stride of 1920. At 0, 1920 and 4096 the last
      // gap is 2176, so the table itself is kept and the search ends.
      for (int y = 2; y < frame->height && !plane.rows; ++y) {
        if (rows[y] - rows[y - 1] != plane.rowStride) plane.rows = rows;
      }
      // A plane is addressed either by base and stride or by its row table, so base is cleared
      // when the table is used.
      if (plane.rows) plane.base = nullptr;
      return described;
    }
    py::sequence planes = t[3].cast<py::sequence>();
    // Surplus planes are ignored here, whereas a tuple passed by the caller must have the exact
    // number.
    if (static_cast<int>(planes.size()) < f.planeCount)
      RaiseValue("the frame has fewer planes than " + std::string(f.name) + " needs");
    for (int i = 0; i < f.planeCount; ++i) {
      py::tuple pair = planes[static_cast<size_t>(i)].cast<py::tuple>();
      // Only the address and the length are taken from this view, not its shape; the row stride
      // comes from the describer. Get also refuses a plane that is read-only.
      const Py_buffer& view = views->Get(pair[0].ptr(), "the frame's plane");
      const PlaneGeometry& g = f.planes[i];
      Plane& plane = frame->planes[i];
      plane.base = static_cast<std::uint8_t*>(view.buf);
      plane.rowStride = pair[1].cast<std::ptrdiff_t>();
      plane.width = PlaneExtent(frame->width, g.xShift);
      plane.height = PlaneExtent(frame->height, g.yShift);
      plane.pixelBytes = g.samples * g.sampleBytes;
      plane.pixelStride = plane.pixelBytes;
      const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(plane.width) * plane.pixelBytes;
      // The last row needs only its pixels, not a full stride: 360 rows of 640 bytes at a stride
      // of 704 take 704 * 359 + 640 = 253376 bytes. A negative stride fails the first test.
      if (plane.rowStride < rowBytes ||
          (plane.height > 0 && view.len < plane.rowStride * (plane.height - 1) + rowBytes))
        RaiseValue("the frame's plane " + std::to_string(i) + " is smaller than " + f.name +
                   " needs");
    }
    return described;
  }

  // Guarded by mutex_, and null once closed.
  textburn_caption* caption_ = nullptr;
  std::mutex mutex_;
};

// The part before the "--" line is the form from which CPython makes the signature that help() and
// inspect show. Its names, order and defaults have to match kNames and PaintCall by hand.
constexpr const char* kPaintDoc =
    "paint($self, target, format=None, *, matrix=None, range=None, palette_index=10, "
    "transfer=None, primaries=None, white_nits=0.0)\n--\n\n"
    R"(Paints the caption in place; only the pixels it covers change.

target is one of:
  a NumPy array (or another writable buffer) with format= naming its layout:
    (H, W, 3) uint8 "rgb", "bgr"; (H, W, 4) uint8 "rgba", "bgra", "argb", "abgr",
    "rgbx", "bgrx", "xrgb", "xbgr"; (H, W) uint8 "gray"; (H, W) uint16 "rgb565",
    "rgb555"; (H, W) uint32 "x2rgb10", "x2bgr10"; (H, W, 2) uint8 "yuy2", "uyvy"
    or uint16 "y210"; (H*3/2, W) uint8
    "i420", "yv12", "nv12", "nv21" or uint16 "i420_10le", "p010", "i420_12le" (all
    planes in one array);
    any strides: rows apart by any distance are painted in place, pixels apart by
    more than their size through a copy of the caption's rectangle;
  a tuple of planes with format=, e.g. (y, u, v) for "i420" or "yuv420p", (y, uv)
    for "nv12" with uv (H/2, W/2, 2) or (H/2, W), uint16 for "yuv420p10le", "p010",
    "yuv422p10le", "yuv444p10le", "yuv420p12le";
  a PIL.Image.Image in mode RGB, RGBA or L (painted in Pillow's own memory, or
    through one copy put back into the image where Pillow gives no access to it);
  an av.VideoFrame (yuv420p, yuvj420p, nv12, yuv422p, yuv444p, yuyv422, rgb24,
    bgr24, rgba, bgra, argb, abgr, gray, and the 10- and 12-bit formats) in its own
    planes.
format names are the library's format table's: its own, ffmpeg's or GStreamer's, case
ignored.
matrix ("auto", "bt601", "bt709", "bt2020") and range ("limited", "full") apply to
YUV and grey frames; by default the C interface's: auto (BT.709 above 576 rows) and
limited, except PyAV's yuvj formats, which are full. transfer ("sdr", "pq", "hlg"),
primaries ("auto", "bt709", "bt2020") and white_nits (0: 203 cd/m2) describe HDR
frames, whose white the caption's white is put at. palette_index is the index a
mono caption paints into "pal8" frames.

Raises ValueError for a target that does not match its format (nothing is painted),
TypeError for an object that is no frame. The GIL is released while painting.)";

// paint() is the call made on every frame, so it takes the vectorcall protocol's arguments
// itself: a keyword costs a comparison of a few characters, not pybind11's general matching.
PyObject* PaintCall(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* names) {
  // A name's position is its slot number, which the code below uses directly, 4 for palette_index
  // and 7 for white_nits. A new or moved name means changing kSlots and those numbers too.
  static const char* const kNames[] = {"target",        "format",   "matrix",    "range",
                                       "palette_index", "transfer", "primaries", "white_nits"};
  constexpr int kSlots = 8;
  try {
    // Inside the try block like the rest, because a C++ exception must not leave a function that
    // the interpreter calls as C.
    CaptionBase& caption = py::handle(self).cast<CaptionBase&>();
    if (count > 2) throw py::type_error("paint() takes the target and the format by position");
    // Null means that the argument was not given, which differs from a None passed by the caller.
    // The references are borrowed; the interpreter keeps the arguments alive through the call.
    PyObject* values[kSlots] = {};
    for (Py_ssize_t i = 0; i < count; ++i) values[i] = args[i];
    // Keyword values follow the positional ones in args. For paint(a, format="rgb", range="full")
    // the count is 1 and the names are (format, range), so their values are args[1] and args[2].
    const Py_ssize_t named = names ? PyTuple_GET_SIZE(names) : 0;
    for (Py_ssize_t k = 0; k < named; ++k) {
      PyObject* name = PyTuple_GET_ITEM(names, k);
      int slot = 0;
      while (slot < kSlots && PyUnicode_CompareWithASCIIString(name, kNames[slot]) != 0) ++slot;
      if (slot == kSlots)
        throw py::type_error("paint() got an unexpected keyword argument '" +
                             std::string(py::str(name)) + "'");
      // Catches a keyword that repeats a positional argument: in paint(a, "rgb", format="bgr")
      // slot 1 is already filled.
      if (values[slot])
        throw py::type_error(std::string("paint() got multiple values for '") + kNames[slot] + "'");
      values[slot] = args[count + k];
    }
    if (!values[0]) throw py::type_error("paint() needs a target");
    // Gives None for a missing argument, which the parsers in Convert take as their default.
    auto given = [&](int slot) {
      return values[slot] ? py::reinterpret_borrow<py::object>(values[slot]) : py::none();
    };
    int32_t paletteIndex = 10;
    // Tested by hand so that a float is refused instead of cut to an integer. None is refused too,
    // so the default is had only by leaving the argument out. An int beyond 32 bits fails in the
    // cast and becomes a TypeError below.
    if (values[4]) {
      if (!PyLong_Check(values[4])) throw py::type_error("palette_index must be an int");
      paletteIndex = given(4).cast<int32_t>();
    }
    double whiteNits = 0;
    if (values[7]) {
      if (!PyLong_Check(values[7]) && !PyFloat_Check(values[7]))
        throw py::type_error("white_nits must be a number");
      whiteNits = given(7).cast<double>();
    }
    caption.Paint(given(0), given(1), given(2), given(3), paletteIndex, given(5), given(6),
                  whiteNits);
    Py_RETURN_NONE;
  } catch (py::error_already_set& e) {
    // The handlers go from the particular to the general, as std::exception would catch all the
    // others. This one puts back the Python exception that was already raised.
    e.restore();
  } catch (const py::cast_error& e) {
    // A cast_error is itself a builtin_exception in pybind11 and would report a RuntimeError, so
    // it is caught ahead of that type to become a TypeError.
    PyErr_SetString(PyExc_TypeError, e.what());
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  // Null tells the interpreter that an exception is set, which each handler above has seen to.
  return nullptr;
}

// The flags tell the interpreter to call PaintCall with its four arguments, although the field's
// type is a function of two. The definition is static because the method descriptor keeps a
// pointer to it.
PyMethodDef g_paintMethod = {"paint",
                             reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(PaintCall)),
                             METH_FASTCALL | METH_KEYWORDS, kPaintDoc};

}  // namespace
}  // namespace textburn::python

using textburn::python::CaptionBase;

PYBIND11_MODULE(_textburn, m) {
  m.doc() = "The caption library's C interface; use textburn.Caption.";
  using namespace textburn::python;
  // Made first, since FontError takes it as its base; "except textburn.Error" thus catches both.
  g_error = PyErr_NewExceptionWithDoc("textburn.Error", "A failure of the caption library.",
                                      PyExc_Exception, nullptr);
  g_fontError = PyErr_NewExceptionWithDoc(
      "textburn.FontError", "No font could be loaded (a missing file, no face, no font at all).",
      g_error, nullptr);
  // The module's attribute takes a reference of its own, and the globals keep theirs for raising.
  m.attr("Error") = py::handle(g_error);
  m.attr("FontError") = py::handle(g_fontError);
  m.attr("LIBRARY_VERSION") = textburn_caption_version();
  // The library's defaults and limits, which the Python layer's defaults are.
  m.attr("DEFAULT_FONT") = TEXTBURN_DEFAULT_FONT;
  // The braces make a Python float of the constant and would not compile if the conversion lost
  // anything.
  m.attr("DEFAULT_SIZE") = double{TEXTBURN_DEFAULT_SIZE};
  m.attr("MIN_SIZE") = double{TEXTBURN_MIN_SIZE};
  m.attr("MAX_SIZE") = double{TEXTBURN_MAX_SIZE};
  m.attr("MAX_OUTLINE") = double{TEXTBURN_MAX_OUTLINE};
  m.attr("MAX_SHADOW_OFFSET") = TEXTBURN_MAX_SHADOW_OFFSET;
  m.attr("MAX_BOX_PADDING") = TEXTBURN_MAX_BOX_PADDING;
  m.attr("MIN_LINE_SPACING") = double{TEXTBURN_MIN_LINE_SPACING};
  m.attr("MAX_LINE_SPACING") = double{TEXTBURN_MAX_LINE_SPACING};
  m.attr("MAX_LETTER_SPACING") = double{TEXTBURN_MAX_LETTER_SPACING};
  m.attr("MAX_WRAP_WIDTH") = TEXTBURN_MAX_WRAP_WIDTH;
  m.attr("MAX_TEXT") = TEXTBURN_CAPTION_MAX_TEXT;

  m.def(
      "_set_describer",
      [](py::object describer) {
        Py_XDECREF(g_describer);
        // release() hands over the argument's reference, so the global owns one without a further
        // increment.
        g_describer = describer.release().ptr();
      },
      "Installs the function that describes Pillow and PyAV targets.");
  m.def(
      "_format_name",
      [](const std::string& name) -> py::object {
        // Takes whatever spelling format= takes, in any case, since both use the same lookup.
        const FrameFormat* f = FindFrameFormat(name);
        return f ? py::object(py::str(f->name)) : py::object(py::none());
      },
      "The library's own name of a pixel format, or None.");

  py::class_<CaptionBase> caption(m, "CaptionBase");
  caption.def(py::init<>())
      .def("close", &CaptionBase::Close, "Frees the caption; later calls raise ValueError.")
      .def_property_readonly("closed", &CaptionBase::Closed)
      .def("_set_text", &CaptionBase::SetText)
      .def("_set_markup", &CaptionBase::SetMarkup)
      .def("_set_font", &CaptionBase::SetFont)
      .def("_set_font_file", &CaptionBase::SetFontFile)
      .def("_font_substitute", &CaptionBase::FontSubstitute)
      .def("_set_size",
           [](CaptionBase& self, double pixels) {
             // The setters from here on share this shape: pybind11 has made C++ values of the
             // arguments, and one library call gets them inside Run. They check no limits
             // themselves; a status other than OK becomes the exception.
             self.Run([&](textburn_caption* c) { return textburn_caption_set_size(c, pixels); });
           })
      .def("_set_style",
           [](CaptionBase& self, bool bold, bool italic) {
             self.Run(
                 [&](textburn_caption* c) { return textburn_caption_set_style(c, bold, italic); });
           })
      .def("_set_line_spacing",
           [](CaptionBase& self, double factor) {
             self.Run(
                 [&](textburn_caption* c) { return textburn_caption_set_line_spacing(c, factor); });
           })
      .def("_set_letter_spacing",
           [](CaptionBase& self, double pixels) {
             self.Run([&](textburn_caption* c) {
               return textburn_caption_set_letter_spacing(c, pixels);
             });
           })
      .def("_set_mono",
           [](CaptionBase& self, bool mono) {
             self.Run([&](textburn_caption* c) { return textburn_caption_set_mono(c, mono); });
           })
      .def("_set_fill",
           [](CaptionBase& self, uint32_t rgba) {
             // The colour is one 32-bit word; pybind11 turns a negative or larger int away with a
             // TypeError before this body runs.
             self.Run([&](textburn_caption* c) { return textburn_caption_set_fill(c, rgba); });
           })
      .def("_set_outline",
           [](CaptionBase& self, double width, uint32_t rgba) {
             self.Run(
                 [&](textburn_caption* c) { return textburn_caption_set_outline(c, width, rgba); });
           })
      .def("_set_shadow",
           [](CaptionBase& self, int32_t dx, int32_t dy, uint32_t rgba) {
             self.Run(
                 [&](textburn_caption* c) { return textburn_caption_set_shadow(c, dx, dy, rgba); });
           })
      .def("_set_box",
           [](CaptionBase& self, int32_t padding, uint32_t rgba, bool perLine) {
             self.Run([&](textburn_caption* c) {
               return textburn_caption_set_box(c, padding, rgba, perLine);
             });
           })
      .def("_set_anchor",
           [](CaptionBase& self, int anchor) {
             self.Run([&](textburn_caption* c) {
               // The number is passed on as it is, so the Python side has to send one of the
               // values of textburn_anchor.
               return textburn_caption_set_anchor(c, static_cast<textburn_anchor>(anchor));
             });
           })
      .def("_set_offset",
           [](CaptionBase& self, int32_t dx, int32_t dy) {
             self.Run([&](textburn_caption* c) { return textburn_caption_set_offset(c, dx, dy); });
           })
      .def("_set_margins",
           [](CaptionBase& self, int32_t left, int32_t top, int32_t right, int32_t bottom) {
             self.Run([&](textburn_caption* c) {
               return textburn_caption_set_margins(c, left, top, right, bottom);
             });
           })
      .def("_set_align",
           [](CaptionBase& self, int align) {
             self.Run([&](textburn_caption* c) {
               return textburn_caption_set_align(c, static_cast<textburn_align>(align));
             });
           })
      .def("_set_expr",
           [](CaptionBase& self, const std::string& which, const std::string& expression) {
             using Setter = textburn_status (*)(textburn_caption*, const char*);
             // The four setters have the same signature, so one is picked here and called below.
             // The enable expression is what remains when the name is neither x, y nor alpha.
             Setter set = which == "x"       ? textburn_caption_set_x_expr
                          : which == "y"     ? textburn_caption_set_y_expr
                          : which == "alpha" ? textburn_caption_set_alpha_expr
                                             : textburn_caption_set_enable_expr;
             self.Run([&](textburn_caption* c) { return set(c, expression.c_str()); });
           })
      .def("_set_phases",
           [](CaptionBase& self, std::int32_t across, std::int32_t down) {
             self.Run(
                 [&](textburn_caption* c) { return textburn_caption_set_phases(c, across, down); });
           })
      .def("_set_position",
           [](CaptionBase& self, double x, double y) {
             self.Run([&](textburn_caption* c) { return textburn_caption_set_position(c, x, y); });
           })
      .def(
          "_set_opacity",
          [](CaptionBase& self, double opacity) {
            self.Run([&](textburn_caption* c) { return textburn_caption_set_opacity(c, opacity); });
          })
      .def("_set_time",
           [](CaptionBase& self, int64_t frame, double seconds) {
             // Frame and seconds go in one call under one lock, so a paint in another thread
             // cannot see the new number with the old time.
             self.Run(
                 [&](textburn_caption* c) { return textburn_caption_set_time(c, frame, seconds); });
           })
      .def("_extent", &CaptionBase::Extent)
      .def("_time_c_paints", &CaptionBase::TimeCPaints);
  // Added beside pybind11's own methods so that a call goes straight to PaintCall.
  // PyDescr_NewMethod returns a new reference, hence the steal, and the descriptor checks that
  // self is a CaptionBase or a subclass before it calls.
  caption.attr("paint") = py::reinterpret_steal<py::object>(
      PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(caption.ptr()), &g_paintMethod));
}
