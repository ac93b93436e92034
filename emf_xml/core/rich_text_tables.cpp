// Table rows of rich text: cells gathered up to \row, then the row built from
// its definition (\trowd ... \cellx) and placed among the paragraphs.
#include "emf_xml/core/rich_text_reader.h"

namespace tessik::rich_text {
namespace {

// Cells kept of one row: more than any page is wide enough to show.
constexpr std::size_t kMostCells = 1024;

}  // namespace

bool RichTextReader::TableWord(std::string_view word, bool has_number, std::int32_t n) {
    if (state().part != kBody && (word == "cell" || word == "nestcell" || word == "row")) {
        // Tables of headers, footers and notes are shown as their text.
        if (word != "row") Paragraph();
        return true;
    }
    if (word == "cell" || word == "nestcell") {
        FlushBytes();
        CloseParagraph(cell_paragraphs_);
        if (word == "cell") {
            TableCell cell;
            cell.paragraphs = std::move(cell_paragraphs_);
            cell_paragraphs_.clear();
            if (cells_.size() < kMostCells) cells_.push_back(std::move(cell));
        } else {
            cell_paragraphs_.emplace_back();
        }
        return true;
    }
    if (word == "row") {
        FlushBytes();
        EndRow();
        return true;
    }
    if (word == "nestrow") return true;
    return rows_.Word(word, has_number, n, colors_);
}

void RichTextReader::EndRow() {
    const bool open_paragraph = !cell_paragraphs_.empty() && !(cell_paragraphs_.size() == 1 &&
                                                                cell_paragraphs_[0].runs.empty() &&
                                                                cell_paragraphs_[0].footnotes.empty());
    if (open_paragraph) {
        CloseParagraph(cell_paragraphs_);
        TableCell cell;
        cell.paragraphs = std::move(cell_paragraphs_);
        cells_.push_back(std::move(cell));
    }
    cell_paragraphs_.clear();
    if (cells_.empty()) return;
    TableRow row = rows_.Build(std::move(cells_));
    cells_.clear();
    if (document_.rows.size() >= kLargestTable) return;
    document_.rows.push_back(std::move(row));
    // The row stands in the place of the open paragraph when that is empty.
    std::vector<TextParagraph>& paragraphs = document_.paragraphs;
    if (paragraphs.empty() || !paragraphs.back().runs.empty() || paragraphs.back().IsRow() ||
        !paragraphs.back().footnotes.empty())
        paragraphs.emplace_back();
    paragraphs.back().row = document_.rows.size() - 1;
    paragraphs.emplace_back();
}

}  // namespace tessik::rich_text
