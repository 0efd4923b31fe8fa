#include "connectors/mongodb/gridfs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "connectors/mongodb/mongoadmin.h"
#include "json/json.h"
#include "support/mongorecords.h"
#include "support/mongowire/driverclient.h"
#include "support/mongowire/standin.h"
#include "support/scriptedprompt.h"
#include "support/tempfolder.h"

namespace hollowmere {

namespace {

namespace fault = mongowire::fault;
using mongowire::TMongoStandIn;

std::string randomBytes(std::size_t count) {
  std::mt19937_64 random(count);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string faultOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

std::string rootUri() {
  return "mongodb://root:secret@127.0.0.1:" + std::to_string(realServer().port()) + "/?authSource=admin";
}

class GridFs : public testing::Test {
 protected:
  TTempFolder folder;
  TDiskFiles files;
  TGridFs store{rootOptions(), testing::UnitTest::GetInstance()->current_test_info()->name()};

  std::string disk(const std::string& name, const std::string& bytes) {
    writeBytes(folder.file(name), bytes);
    return folder.file(name);
  }
};

TEST_F(GridFs, FilesComeBackWholeWhateverTheirLength) {
  for (const std::size_t length :
       {0UL, 1UL, 261119UL, 261120UL, 261121UL, 600000UL, 2088960UL, 2089000UL, 5000000UL}) {
    SCOPED_TRACE(length);
    const std::string bytes = randomBytes(length);
    const std::string name = "f" + std::to_string(length);
    std::int64_t told = 0;
    store.put(disk(name, bytes), {}, [&](std::int64_t done, std::int64_t all) {
      told = done;
      EXPECT_EQ(all, static_cast<std::int64_t>(length));
    });
    EXPECT_EQ(told, static_cast<std::int64_t>(length));
    const TGridFsFile file = store.find(name);
    EXPECT_EQ(file.length, static_cast<std::int64_t>(length));
    EXPECT_EQ(file.chunkSize, 261120);
    store.get(file, folder.file("back"), files);
    EXPECT_TRUE(readBytes(folder.file("back")) == bytes);
    EXPECT_EQ(permissionsOf(folder.file("back")), 0600U);
  }
  EXPECT_EQ(store.list("^f26").size(), 3U);
  EXPECT_EQ(store.find("f600000").lengthText(), "600000 Bytes");
  EXPECT_EQ(store.md5(store.find("f1")).size(), 32U);
  EXPECT_EQ(store.md5(store.find("f0")), "d41d8cd98f00b204e9800998ecf8427e");

  TMongoAdmin admin(rootOptions());
  TMongoQuery chunks;
  chunks.database = "FilesComeBackWholeWhateverTheirLength";
  chunks.collection = "fs.chunks";
  chunks.filter.add("files_id", store.find("f600000").id);
  std::string sizes;
  const auto rows = admin.find(chunks);
  while (const auto row = rows->next()) sizes += std::to_string(row->find("data")->asText().size()) + " ";
  EXPECT_EQ(sizes, "261120 261120 77760 ");
  EXPECT_EQ(admin.indexes(chunks.database, "fs.chunks").size(), 2U);

  store.remove(store.find("f600000").id);
  EXPECT_EQ(admin.count(chunks), 0);
  EXPECT_EQ(faultOf([&] { store.find("f600000"); }), "There is no file f600000 in GridFS.");
}

TEST_F(GridFs, TheDriverReadsOursAndWeReadTheDrivers) {
  const std::string bytes = randomBytes(700000);
  store.put(disk("ours", bytes));
  mongowire::TDriverClient driver(rootUri());
  mongoc_database_t* database =
      mongoc_client_get_database(driver.client(), "TheDriverReadsOursAndWeReadTheDrivers");
  bson_error_t error{};
  mongoc_gridfs_bucket_t* bucket = mongoc_gridfs_bucket_new(database, nullptr, nullptr, &error);

  const TGridFsFile ours = store.find("ours");
  bson_value_t id{};
  id.value_type = BSON_TYPE_OID;
  bson_oid_init_from_data(&id.value.v_oid, ours.id.asObjectId().data());
  mongoc_stream_t* download = mongoc_gridfs_bucket_open_download_stream(bucket, &id, &error);
  ASSERT_NE(download, nullptr) << error.message;
  std::string read(bytes.size() + 10, '\0');
  std::size_t got = 0;
  for (ssize_t piece = 0;
       (piece = mongoc_stream_read(download, read.data() + got, read.size() - got, 1, 0)) > 0;)
    got += static_cast<std::size_t>(piece);
  mongoc_stream_destroy(download);
  EXPECT_TRUE(read.substr(0, got) == bytes);

  const bson_t* options = BCON_NEW("chunkSizeBytes", BCON_INT32(1000));
  mongoc_stream_t* upload =
      mongoc_gridfs_bucket_open_upload_stream(bucket, "theirs", options, nullptr, &error);
  mongoc_stream_write(upload, const_cast<char*>(bytes.data()), 123456, 0);
  mongoc_stream_close(upload);
  mongoc_stream_destroy(upload);
  bson_destroy(const_cast<bson_t*>(options));
  mongoc_gridfs_bucket_destroy(bucket);
  mongoc_database_destroy(database);
  const TGridFsFile theirs = store.find("theirs");
  EXPECT_EQ(theirs.chunkSize, 1000);
  store.get(theirs, folder.file("theirs"), files);
  EXPECT_TRUE(readBytes(folder.file("theirs")) == bytes.substr(0, 123456));
}

TEST_F(GridFs, AnotherDriverReadsOursAndWeReadItsFiles) {
  const char* servers = std::getenv("HOLLOWMERE_SERVERS");
  const std::string cache =
      servers ? servers
              : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.cache/hollowmere-servers";
  const std::string python = cache + "/mongodb/secantus/bin/python";
  const std::string bytes = randomBytes(600001);
  store.put(disk("ours", bytes));
  const std::string program =
      "import gridfs, pymongo, sys\n"
      "db = pymongo.MongoClient(sys.argv[1])['AnotherDriverReadsOursAndWeReadItsFiles']\n"
      "bucket = gridfs.GridFSBucket(db)\n"
      "data = bucket.open_download_stream_by_name('ours').read()\n"
      "assert data == open(sys.argv[2], 'rb').read()\n"
      "bucket.upload_from_stream('theirs', data[::-1])\n";
  const std::string command =
      python + " " + disk("peer.py", program) + " '" + rootUri() + "' " + folder.file("ours");
  ASSERT_EQ(std::system(command.c_str()), 0);
  store.get(store.find("theirs"), folder.file("theirs"), files);
  EXPECT_TRUE(readBytes(folder.file("theirs")) == std::string(bytes.rbegin(), bytes.rend()));
}

TEST_F(GridFs, NamesDoNotLeaveTheFolder) {
  const std::string path = disk("plain", "abc");
  std::filesystem::create_directory(folder.file("into"));
  for (const char* name : {"../escaped", "/etc/escaped", "a/../../escaped", "..\\escaped"}) {
    store.put(path, name);
    EXPECT_EQ(store.getInto(store.find(name), folder.file("into"), files), folder.file("into/escaped"))
        << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("escaped")));
  for (const char* name : {"..", "a/..", "a/", ".", "x\ny", "x/\\"}) {
    store.put(path, name);
    EXPECT_NE(faultOf([&] {
                store.getInto(store.find(name), folder.file("into"), files);
              }).find("cannot be used in a folder."),
              std::string::npos)
        << name;
  }
  std::filesystem::create_symlink(folder.file("outside"), folder.file("into/link"));
  store.put(path, "link");
  EXPECT_NE(faultOf([&] { store.getInto(store.find("link"), folder.file("into"), files); }), "");
  EXPECT_FALSE(std::filesystem::exists(folder.file("outside")));
}

TEST_F(GridFs, SavedFilesAreOfferedToBeOpened) {
  TScriptedPrompt prompt;
  std::string opened;
  const auto open = [&](const std::string& path) { opened += path; };
  const std::string text = "File has been successfully saved to /x/y\r Would you like to open it?";
  prompt.expect(TPromptKind::Confirmation, text, TAnswer::No);
  offerToOpen(prompt, "/x/y", open);
  EXPECT_EQ(opened, "");
  prompt.expect(TPromptKind::Confirmation, text, TAnswer::Yes);
  offerToOpen(prompt, "/x/y", open);
  EXPECT_EQ(opened, "/x/y");
}

/// A file system of GridFS on the stand-in, which can be made to fail.
class GridFsFaults : public testing::Test {
 protected:
  TMongoStandIn server;
  TTempFolder folder;
  TDiskFiles files;
  TStopFlag stop;

  void SetUp() override {
    writeBytes(folder.file("big"), randomBytes(261120 * 20));
    // It knows no indexes: they are made only while there is no file.
    server.fillJson("test", "fs.files", {R"({"_id":1,"filename":"first","length":0,"chunkSize":261120})"});
  }
  TGridFs store() {
    TStoreOptions options = mongoOptions(server.port());
    options.stop = &stop;
    return {options, "test"};
  }
  void expectNothingStored() const {
    EXPECT_EQ(server.documents("test", "fs.chunks").size(), 0U);
    EXPECT_EQ(server.documents("test", "fs.files").size(), 1U);
  }
};

TEST_F(GridFsFaults, AFailedPutLeavesNothing) {
  for (const std::uint64_t nth : {2U, 3U, 4U}) {
    server.faults().clear();
    server.faults().onCommand("insert", nth, fault::close());
    EXPECT_NE(faultOf([&] { store().put(folder.file("big")); }), "") << nth;
    expectNothingStored();
  }
  server.faults().clear();
  server.faults().onCommand("insert", 2, fault::error(13, "Unauthorized", "not authorized on test"));
  EXPECT_EQ(faultOf([&] { store().put(folder.file("big")); }),
            "Error Code: 13\rError Message: not authorized on test");
  expectNothingStored();
  server.faults().clear();
  EXPECT_NE(faultOf([&] {
              store().put(folder.file("big"), "x", [&](std::int64_t, std::int64_t) { stop.set(); });
            }).find("The operation was cancelled."),
            std::string::npos);
  expectNothingStored();
}

TEST_F(GridFsFaults, FilesThatCannotBeReadAreNotStored) {
  for (const char* path : {"/no/such/file", "/etc", "/dev/null"})
    EXPECT_EQ(faultOf([&] { store().put(path); }).find("Unable to read file " + std::string(path)), 0U);
  expectNothingStored();
}

TEST_F(GridFsFaults, AFailedGetLeavesTheOldFile) {
  store().put(folder.file("big"));
  const TGridFsFile file = store().find("big");
  const std::string target = folder.file("target");
  writeBytes(target, "old");
  const auto get = [&] { return faultOf([&] { store().get(file, target, files); }); };

  server.faults().onCommand("getMore", 1, fault::close());
  EXPECT_NE(get(), "");
  server.faults().clear();
  server.faults().onCommand(
      "getMore", 1,
      fault::answer(mongowire::TBson::fromJson(
          R"({"cursor":{"id":{"$numberLong":"0"},"ns":"test.fs.chunks","nextBatch":[{"$err":"disk is sick","code":7}]},"ok":1})")));
  EXPECT_EQ(get(), "Error Code: 7\rError Message: disk is sick");
  server.faults().clear();
  TGridFsFile longer = file;
  longer.length += 1;
  EXPECT_EQ(faultOf([&] { store().get(longer, target, files); }),
            "The file big in GridFS is damaged: it has 5222400 bytes instead of 5222401.");
  EXPECT_EQ(
      faultOf([&] { store().get(file, target, files, [&](std::int64_t, std::int64_t) { stop.set(); }); }),
      "The operation was cancelled.");
  EXPECT_EQ(readBytes(target), "old");
  EXPECT_EQ(folder.entries(), 2) << "no half file stays beside it";
}

TEST_F(GridFsFaults, AMissingChunkIsNamed) {
  server.fillJson("test", "fs.chunks",
                  {R"({"_id":1,"files_id":9,"n":0,"data":{"$binary":{"base64":"AAE=","subType":"00"}}})",
                   R"({"_id":2,"files_id":9,"n":2,"data":{"$binary":{"base64":"AAE=","subType":"00"}}})"});
  TGridFsFile file;
  file.id = 9;
  file.name = "torn";
  file.length = 4;
  EXPECT_EQ(faultOf([&] { store().get(file, folder.file("torn"), files); }),
            "The file torn in GridFS is damaged: chunk 1 is missing.");
}

TEST_F(GridFsFaults, TheServersDigestCountsWhereItStillCan) {
  server.faults().onCommand(
      "filemd5", 1,
      fault::answer(mongowire::TBson::fromJson(R"({"numChunks":1,"md5":"from-the-server","ok":1})")));
  TGridFsFile file;
  file.id = 1;
  TGridFs gridFs = store();
  EXPECT_EQ(gridFs.md5(file), "from-the-server");
  EXPECT_EQ(server.requests("filemd5").at(0).body.json().find(R"({ "filemd5" : 1, "root" : "fs")"), 0U);
  EXPECT_EQ(gridFs.md5(file), "d41d8cd98f00b204e9800998ecf8427e") << "computed of no chunk";
}

}  // namespace

}  // namespace hollowmere
