/*
 * Builds zip archives byte by byte and wraps minimal spreadsheet and word-processing documents in
 * them, so no office library is needed. storedZip is the base: it writes a header and the data for
 * each entry, collects the directory records on the side, then appends them with the end record.
 * sampleXlsx and sampleDocx turn their text into XML, add the fixed parts that point to it and
 * hand the list to storedZip. Entry times are fixed, so equal input gives equal bytes.
 */
#include "devserver/sample/office_files.h"

#include <zlib.h>

namespace orv::devserver {

namespace {

// Puts the lowest byte first, as zip asks for: 0x04034b50 in four bytes comes out as 50 4b 03 04.
// bytes has to be 1 to 4; bits above that width are dropped.
void appendLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the entry's header is written, since the directory has to point at that
        // header. The first entry gets 0; after a 19-byte name and 100 bytes of data the second
        // gets 30 + 19 + 100 = 149.
        const quint32 offset = quint32(out.size());
        // These 26 bytes are the same in the local header and the directory record, so building
        // them once keeps the two from disagreeing.
        QByteArray common;
        appendLe(common, 20, 2);   // version needed
        appendLe(common, 0, 2);    // flags
        appendLe(common, 0, 2);    // stored
        appendLe(common, 0, 2);    // time
        // Month 1 shifted left by five bits plus day 1; a plain zero would mean month 0 and day 0.
        appendLe(common, 0x21, 2); // date: 1980-01-01
        appendLe(common, crc, 4);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        appendLe(common, quint32(data.size()), 4);
        appendLe(common, quint32(data.size()), 4);
        appendLe(common, quint32(name.size()), 2);
        appendLe(common, 0, 2); // extra
        appendLe(out, 0x04034b50, 4);
        out += common + name + data;
        appendLe(directory, 0x02014b50, 4);
        appendLe(directory, 20, 2); // made by
        directory += common;
        appendLe(directory, 0, 2); // comment
        appendLe(directory, 0, 2); // disk
        appendLe(directory, 0, 2); // internal attributes
        appendLe(directory, 0, 4); // external attributes
        appendLe(directory, offset, 4);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    appendLe(out, 0x06054b50, 4);
    appendLe(out, 0, 4);
    // Entries on this disk, then in total. Both are 16 bits wide, so the list has to stay below
    // 65536 entries.
    appendLe(out, quint32(entries.size()), 2);
    appendLe(out, quint32(entries.size()), 2);
    appendLe(out, quint32(directory.size()), 4);
    appendLe(out, directoryOffset, 4);
    appendLe(out, 0, 2);
    return out;
}

// Cells carry their text inline, so no shared string table is needed. Ids and paths have to agree:
// the root relationships lead to the workbook, whose rId1 is looked up in its own relationships
// and leads to the sheet. Escaping also covers quotes, which would end the name attribute.
QByteArray sampleXlsx(const QList<QStringList>& rows, const QString& sheetName) {
    QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (const QStringList& row : rows) {
        sheet += "<row>";
        // Cells are written without a reference, so their column follows from their order; an
        // empty string still needs its cell, or the later ones would move left.
        for (const QString& cell : row)
            sheet += "<c t=\"inlineStr\"><is><t>" + cell.toHtmlEscaped().toUtf8() + "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return storedZip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></"
         "Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
         "name=\"" +
             sheetName.toHtmlEscaped().toUtf8() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

// An empty string becomes an empty paragraph. Preserved space keeps blanks at the start and end of
// a text.
QByteArray sampleDocx(const QStringList& paragraphs) {
    QByteArray body;
    for (const QString& paragraph : paragraphs)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + paragraph.toHtmlEscaped().toUtf8() +
                "</w:t></w:r></w:p>";
    return storedZip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
             body + "</w:body></w:document>"},
    });
}

} // namespace orv::devserver
