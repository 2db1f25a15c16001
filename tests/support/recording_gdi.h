// A fake of the GDI services behind the GdiApi seam that records every call as a readable line,
// so a test can compare a whole call log. It models just enough of GDI to catch misuse: drawing
// contexts that start with a stock font and a stock 1x1 bitmap, SelectObject returning the
// object of the same kind it replaces, live-object counting, and a list of faults (an object
// deleted while still selected, a stale handle, a null text, a bitmap read back while selected).
//
//   RecordingGdi fake;
//   TextOverlay overlay(fake.Api());
//   fake.FailCall("ExtTextOutA");
//   overlay.Prepare();
//   EXPECT_EQ(fake.Log(), (Log{"CreateCompatibleDC(null) -> dc1", ...}));
//   EXPECT_EQ(fake.LiveObjects(), 0);
//
// GdiApi holds plain function pointers, so the table reaches the fake through one current
// instance: the most recently constructed fake that is still alive.
#ifndef TEXTBURN_TESTS_SUPPORT_RECORDING_GDI_H
#define TEXTBURN_TESTS_SUPPORT_RECORDING_GDI_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi.h"

namespace textburn::test {

// What a GetDIBits call was given as its bitmap description: the header and two colours.
struct DibDescription {
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
};

class RecordingGdi {
 public:
  // Character cell of the stock font; a made font's cell is |lfHeight| high (16 when 0), and
  // every character advances by half the cell height.
  static constexpr LONG kStockCellHeight = 16;

  RecordingGdi();
  ~RecordingGdi();
  RecordingGdi(const RecordingGdi&) = delete;
  RecordingGdi& operator=(const RecordingGdi&) = delete;

  const GdiApi& Api() const;

  // One line per call, in order: "Name(arguments) -> result".
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  std::size_t CallCount() const { return log_.size(); }
  std::size_t CallCount(const std::string& name) const;
  // Adds a test's own line, so that where a hook ran shows in the log among the calls.
  void Note(std::string line) { Record(std::move(line)); }
  // How the log names a handle: "dc1", "font2", "bitmap0" (stock), "null" or "unknown".
  std::string Name(const void* handle) const;

  // Makes calls of `name` fail as GDI fails (null or 0, nothing changed): every call when
  // `occurrence` is 0, otherwise only the occurrence-th call from now on (1 is the next one).
  void FailCall(const std::string& name, int occurrence = 0);

  // The box that GetTextExtentPoint32A reports from now on, whatever the text and font.
  void SetExtent(LONG width, LONG height);

  // Bytes that GetDIBits writes, in order; past their end it writes PatternByte(index).
  void SetDibBytes(std::vector<std::uint8_t> bytes) { dibBytes_ = std::move(bytes); }
  static std::uint8_t PatternByte(std::size_t index);

  // Drawing contexts, fonts and bitmaps made and not yet deleted (stock objects not counted).
  int LiveObjects() const;
  // Misuse seen so far, one readable line each; empty when every call was well formed.
  const std::vector<std::string>& Faults() const { return faults_; }

  // Copies of what the services were given, in call order.
  const std::vector<LOGFONTA>& FontDescriptions() const { return fontDescriptions_; }
  const std::vector<BITMAPINFOHEADER>& BitmapHeaders() const { return bitmapHeaders_; }
  const std::vector<DibDescription>& DibDescriptions() const { return dibDescriptions_; }

 private:
  enum class Kind { Dc, Font, Bitmap };
  struct Object {
    Kind kind;
    int number;
    bool stock;
    bool live = true;
    LONG cellHeight = kStockCellHeight;  // font
    LONG width = 1;                      // bitmap
    LONG height = 1;                     // bitmap
    int selections = 0;                  // font or bitmap: drawing contexts holding it
    Object* font = nullptr;              // dc: its selected font
    Object* bitmap = nullptr;            // dc: its selected bitmap
  };
  struct Failure {
    std::string name;
    int occurrence;
    int seen = 0;
  };
  struct Services;  // the static functions in the table

  Object& Make(Kind kind, bool stock = false);
  Object* Find(const void* handle);
  const Object* Find(const void* handle) const;
  Object* Live(const void* handle, Kind kind, const char* call);
  bool ShouldFail(const char* call);
  void Record(std::string line) { log_.push_back(std::move(line)); }
  void Fault(std::string line) { faults_.push_back(std::move(line)); }

  HDC CreateCompatibleDC(HDC reference);
  BOOL DeleteDC(HDC dc);
  HFONT CreateFontIndirectA(const LOGFONTA* description);
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
  BOOL DeleteObject(HGDIOBJ object);
  BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
  HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                         const BITMAPINFO* info, UINT usage);
  BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                   const INT* spacing);
  int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
                UINT usage);
  int lstrlenA(LPCSTR text);

  RecordingGdi* outer_;         // the fake that was current before this one
  std::deque<Object> objects_;  // a deque, so that handles (object addresses) stay valid
  Object* stockFont_;
  Object* stockBitmap_;
  int made_[3] = {0, 0, 0};
  std::vector<std::string> log_;
  std::vector<std::string> faults_;
  std::vector<Failure> failures_;
  bool fixedExtent_ = false;
  SIZE extent_{0, 0};
  std::vector<std::uint8_t> dibBytes_;
  std::vector<LOGFONTA> fontDescriptions_;
  std::vector<BITMAPINFOHEADER> bitmapHeaders_;
  std::vector<DibDescription> dibDescriptions_;
};

}  // namespace textburn::test

#endif
